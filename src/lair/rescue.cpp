#include "lair/rescue.hpp"

#include <algorithm>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/lair_menu.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

constexpr std::int32_t Gems_Per_Child = 25;
constexpr std::int32_t Max_Kids_Per_Sale = 1000;
constexpr std::int32_t Max_No_Kids_Penalty = 50000000;
constexpr std::int16_t Notice_Rent_Per_Level = 500;

constexpr const char* Notices_Rule =
    "  `@-------------------------------------------------------------- ";
constexpr const char* Conan_Rule =
    "  `#------------------------------------------------------------ ";

void Fairy_Rescue(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, "  `@ - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
  Door_Print_Line(door, "  `$Just then, there is a bright flash of light`%!! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `#Your `!Fairy `%appears and says, `0\"I see you got yourself killed`%!`0\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "    `0\"OK, I will save you `%THIS `0time!!\"  `%He taps you with a `!blue");
  Door_Print_Line(door, "    `!crystal wand, `%and then flies off to well-deserved freedom.");

  session.lord.Dead() = 0;
  session.Killed_In_Lair = false;
  session.lord.Hit_Points() = session.lord.Hit_Max();
  Store_Lord_Player_On(session);
  session.player.set_Fairy_Rescued(true);
  // Saved at once: a caller who drops the line now must not find the day's rescue unused.
  Save_Player_Record(session);
  session.info.Fairy = false;
  Store_Info(session);

  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `%You have been `$HEALED `%and restored to Life, `$" +
                            session.lord.Name() + "`%. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You hear the `0Fairy's `%voice say, `#\"Be warned warrior, that");
  Door_Print_Line(door, "  `#the `@Grim Reaper `#only allows us to rescue you `%ONCE `#a day! \" ");
  Door_Blank_Lines(door, 1);
}

// "her"/"his", "She"/"He" by the player's sex.
const char* possessive(const Session& session) {
  return session.Is_Female ? "her" : "his";
}
const char* pronoun(const Session& session) {
  return session.Is_Female ? "She" : "He";
}

}  // namespace

void Fairy_At_Death(Session& session) {
  Terminal& door = session.door;
  if (!session.info.Fairy) return;
  door.Door_Delay(4000);
  const std::string name = session.lord.Name();
  if (!session.player.Fairy_Rescued()) {
    Fairy_Rescue(session);
    Write_News(session, "  `0" + name + " `%escaped death today over at `#\"Murkhollow`%!\" ",
               "  `!Luckily, the " + session.Class_Word +
                   " was rescued from the `@Grim Reaper `!by a `0Fairy!! ",
               "  `%The burglar had been caught trying to rob the `#Lair's `%Vault.", News_Rule);
    Door_Print_Line(door,
                    "  `0With your luck having turned `@BAD, `0you quickly leave the `!Lair!! ");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    door.Door_Delay(2000);
    Leave_Lair(session, Leaving::After_Rescue);
  }
  session.info.Fairy = false;
  Store_Info(session);
  Door_Print_Line(door,
                  "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Door_Print_Line(door, "  `#Your `0Fairy `#flies off to freedom as the `@Grim Reaper `#collects ");
  Door_Print_Line(
      door, "  `#your spirit!  `!\"You did not escape my grasp `%THIS `!time, warrior`%!`!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!\"I allowed a `0Fairy `!to save you earlier today, but I only do ");
  Door_Print_Line(door, "  `!that `%ONCE `!a day`%!`!\", `%he says.");
  Door_Blank_Lines(door, 1);
  Write_News(session,
             "  `0" + name + " `!tried to escape the `@Grim Reaper's `!grasp today `%...`2!",
             std::string("  ") + (session.Is_Female ? "`6She failed!!" : "`6He failed!!") +
                 " `!The `@Reaper `!gave " + possessive(session) + " body to the `@Red Dragon!",
             "  `%The warrior's corpse was eaten in the `@Dragon's `%lair!", News_Rule);
  Door_More(door);
}

void Conan_Heal(Session& session) {
  Terminal& door = session.door;
  session.Conan_Healed_Now = false;
  if (session.player.Conan_Healed()) return;
  Lord_Player& lord = session.lord;
  const std::int32_t healed = std::int32_t{lord.Hit_Max()} - std::int32_t{lord.Hit_Points()};
  const bool was_dead = lord.Dead() == Lord_Yes;
  // Every change is made and stored before anything is shown, so a caller who drops the line
  // at one of the pauses below keeps the healing (and the life) and has used the day's healing.
  lord.Hit_Points() = lord.Hit_Max();
  if (was_dead) {
    lord.Dead() = 0;
    session.Killed_In_Lair = false;
  }
  Store_Lord_Player_On(session);
  session.player.set_Conan_Healed(true);
  Save_Player_Record(session);

  const std::string name = lord.Name();
  Door_Print_Line(door, Conan_Rule);
  Door_Print_Line(door, "  `%\"`0I see that you have been injured, so I will heal you,");
  Door_Print_Line(door, "  `0this time`%\", `$Conan `%tells you as he casts a healing spell. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `!His magic heals `$" + Format_Commas(healed) + " `0Hit-Points`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You thank him for the healing magic`%! ");
  Door_Print_Line(door, Conan_Rule);
  if (was_dead) {
    Door_More(door);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `%\"`0Your injuries would have caused your `@death `0shortly, so I ");
    Door_Print_Line(door,
                    "  `0have `%restored your life.  `0But, I can only do this `#ONE `%time ");
    Door_Print_Line(door, "  `%per day`@!!  `%The `@Grim Reaper `%would claim `!My Soul `%if I ");
    Door_Print_Line(door, "  `0interfered with his collection of warrior's souls again.`%\" ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0\"I am rescinding your `!protection insurance `0now.  You may buy ");
    Door_Print_Line(door, "  `0a new policy from me if you wish, later today, but your ");
    Door_Print_Line(door, "  `0coverage limit has been reached, so it is terminated.\" ");
    Door_Blank_Lines(door, 1);
    Write_News(session, "  `0" + name + " `%was killed today over at `#Murkhollow`0!",
               std::string("  `#Conan `%restored `!") + possessive(session) +
                   " `%life, which made the `@Grim Reaper `%very angry.",
               "  `%He only allows `#Conan `%to resurrect a dead warrior `!once a day`%!!", " ");
    Write_News(session, "  `%The warrior had been captured trying to rob the `#Lair's `$Vault.",
               "  `#Conan `%cancelled his `!Protection Insurance `%policy afterwards. ", News_Rule,
               " ");
  } else {
    Write_News(session, "  `0" + name + " `%got into big trouble today at `#\"Murkhollow`!\" `0!",
               std::string("  `!") + pronoun(session) +
                   " `%was severely injured, and `#Conan `%healed the warrior's wounds`%! ",
               "  `%The warrior got full value from `#Conan's `!protection insurance policy.",
               News_Rule);
  }
  session.Conan_Healed_Now = true;
}

void Show_Notices(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, Notices_Rule);
  Door_Print_Line(door,
                  "  `#Alec `%gives you some warnings. `0\"The `!Fairies `0in our hide-out are");
  Door_Print_Line(door,
                  "  `0allowed to rescue a warrior from `@death `0only `%ONCE `0a day.  The ");
  Door_Print_Line(door, "  `@Grim Reaper `0gets very mad when they interfere with his work, so ");
  Door_Print_Line(door,
                  "  `0he only puts up with it one time.  And I will not allow `$Conan `0to ");
  Door_Print_Line(door,
                  "  `0rescue a warrior more than once a day either, or the `@Reaper `0will ");
  Door_Print_Line(door, "  `0come looking for the both of us`%!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!There are rumours that the corpses of dead warriors were carried ");
  Door_Print_Line(door, "  `!off to the `@Red Dragon's `!cave, where the beast ate them.  Later ");
  Door_Print_Line(door, "  `!on, `0Turgon `!gathered up what was left of them, and he rebuilt ");
  Door_Print_Line(door, "  `!their bodies with his most powerful magic, so that the warriors ");
  Door_Print_Line(door, "  `!could return to the realm.  Nobody knows how many times he can ");
  Door_Print_Line(door, "  `!do that before his magic fails him`%... ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Access to `$The Corridor, Gardens of Lust, `0and `$Hall of Illusions");
  Door_Print_Line(door,
                  "  `0is `%ONE `%Visit per Day.  `0You get up to `%TWO `0chances to rob the");
  Door_Print_Line(door,
                  "  `$Vault `%per Day.  `0Only `$ONE `0robbery `0is allowed each day.  As of");
  Door_Print_Line(door, "  `%03/06/07, `0you are allowed to make up to `$" +
                            std::to_string(session.config.Wishes_Per_Day) +
                            " `%Wishes per Day `0at ");
  Door_Print_Line(door,
                  "  `0the `$Wishing Well.   `0Wishes that are `#NOT `0granted do not count ");
  Door_Print_Line(door, "  `0against the limit, which is chosen by your sysop.  ");
  Door_Print_Line(door, Notices_Rule);
  Door_More(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0There is a small fee charged for each ATM session by `$Conan. ");
  Door_Print_Line(door, "  `0You may visit this IGM `$" +
                            std::to_string(session.config.Visits_Per_Day) + " `0visits per day. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0If you are killed during your visit here, you `%MAY `0find that ");
  Door_Print_Line(door, "  `0your corpse got fed to the `@Red Dragon. `0It seems that `$Alec's ");
  Door_Print_Line(door, "  `0guards are lazy, and don't like to dig graves sometimes. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$New Events: `%03/06/07: `0Enabled usage of `$Sell Children for Gems ");
  Door_Print_Line(door,
                  "  `0event, which lets you sell Kids for 25 Gems each.  Other events will ");
  Door_Print_Line(door, "  `0merged into this IGM later from the `!Ravenmoor IGM.");
  Door_More(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Do you wish to see the `!Room Rent Fee Info? ");
  Door_Print(door, "    `!Enter your choice here:  `#[`!y`#/`!N`#] `$");
  if (Door_Yes_No(door)) {
    Door_Print_Line(door, "`%Yes");
    door.Door_Delay(1500);
    // Worked out in 16 bits, as the figure always has been; the level is at most 12 here.
    const auto price = static_cast<std::int16_t>(session.lord.Level() * Notice_Rent_Per_Level);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `#09/19/05 Rent change: `0Zelda's `!room key price for you today is ");
    Door_Print_Line(door, "  `$" + Format_Commas(price) +
                              " `%Gold.  `0Alec's `!room rent price is double that amount,");
    Door_Print_Line(door,
                    "  `!but the `%Rent Fee `!is limited to a maximum cost of `$9,000 `%Gold.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `0Our `#Lair's `0Inn costs more than the `!Inn `0in town, but the room ");
    Door_Print_Line(door,
                    "  `0service is much better.  If you are lucky, you get `@laid `0when you ");
    Door_Print_Line(door, "  `0wake up, your wounds are healed for free while you sleep, and you ");
    Door_Print_Line(door,
                    "  `0are woken up in the morning by `$Alec `0or `$Leilani`0, the sexiest ");
    Door_Print_Line(door,
                    "  `0members of the `#McCour clan`0.  Nobody gets past the two guards at ");
    Door_Print_Line(door, "  `0your door, so you can sleep soundly all night long.");
  } else {
    Door_Print_Line(door, "`%Nope");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "    `%Skipped display of the Room Rent Fee Info.");
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `0\"Now go explore our `#Lair, `0and have fun, warrior,\" `#Alec `%says. ");
  Door_Print_Line(door, Notices_Rule);
  Door_Blank_Lines(door, 1);
}

void Sell_Kids(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `#Conan `!will buy `0Kids `!for `%" + std::to_string(Gems_Per_Child) +
                            " `!Gems `%per `0Child.");
  Door_Print_Line(door, "  `!You can only sell up to `$" + Format_Commas(Max_Kids_Per_Sale) +
                            " `%Children `!per event use.");
  Door_Blank_Lines(door, 1);

  auto cancelled = [&] {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0This `%Kids Sale `0transaction has been cancelled.");
    Door_Blank_Lines(door, 1);
  };

  const std::int16_t gems = lord.Gems();
  const std::int32_t room = Stat_Cap - gems;
  if (room < 0 || gems > Stat_Cap - 1) {
    Door_Print_Line(door, "  `@OOPS:  `%Your Gems Pouch is full, so you can not sell ");
    Door_Print_Line(door, "  `%any Kids to `#Conan `%at this time.");
    return cancelled();
  }
  const std::int16_t kids = lord.Kids();
  if (kids == 0) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@\"Problem detected. `!You `@DO NOT HAVE `!any `%Children`%!!! ");
    const auto penalty = static_cast<std::int32_t>(
        std::min<std::int64_t>(Round_Half_Even(lord.Experience(), 6, 100), Max_No_Kids_Penalty));
    lord.Experience() -= penalty;
    session.player.Exp_Today() -= penalty;
    Store_Lord_Player_On(session);
    Save_Player_Record(session);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `@WHAM`%!!!!  `#Conan `!blasts you with a lightning bolt for wasting ");
    Door_Print_Line(door, "  `!his valuable time.  You just `@LOST `$" + Format_Commas(penalty) +
                              " `#Exp Points`%!! ");
    return cancelled();
  }

  Door_Print_Line(door, "  `%You may sell up to `$" + Format_Commas(room / Gems_Per_Child) +
                            " `0Children `%at this time.");
  Door_Print_Line(door, "  `%You currently have `$" + Format_Commas(gems) + " `0Gems on Hand.");
  Door_Blank_Lines(door, 1);
  Door_Print(door,
             "    `!Sell how many Kids?  `#[`%You have `$" + Format_Commas(kids) + "`%.`#] : `0");
  std::int32_t number = session.door.Read_Number();
  if (number <= 0) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `@WHOA`%!!  `!That amount is `%Zero or Negative, `!and is unacceptable.  ");
    return cancelled();
  }
  if (number > Max_Kids_Per_Sale) {
    Door_Blank_Lines(door, 1);
    number = Max_Kids_Per_Sale;
    Door_Print_Line(door, "  `@Sorry, that amount is too high.  Reset to `$1,000.");
  }
  const std::int32_t worth = Gems_Per_Child * number;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0# of Kids offered by player:    `$" + Format_Commas(number));
  Door_Print_Line(door, "  `0Amount of Gems they are worth:  `$" + Format_Commas(worth));
  if (gems + worth > Stat_Cap) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `%Sorry, but your `0Pouch `%can't hold that many `0Gems.");
    return cancelled();
  }
  // A sale of more children than the player has is refused, like the other impossible sales:
  // the offer on screen stays the offer, and Kids never drops below zero.
  if (number > kids) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `%Sorry, but you only have `$" + Format_Commas(kids) + " `0Kids `%to sell.");
    return cancelled();
  }
  const std::int32_t added = Bounded_Change(gems, worth, Stat_Cap, 0, Add_Capped);
  lord.Gems() += added;
  lord.Kids() -= number;
  session.player.Gems_Today() += added;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$Conan `!takes `$" + Format_Commas(number) + " `%Kids `!from you.");
  Door_Print_Line(door,
                  "  `!Then he hands you `$" + Format_Commas(added) + " `0Gems `!in a pouch.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You now have `$" + Format_Commas(lord.Gems()) + " `%Gems, `0and ");
  Door_Print_Line(door,
                  "  `0your family has dropped to `$" + Format_Commas(lord.Kids()) + " `%Kids.");
  Door_Blank_Lines(door, 1);
}

void Run_In_Fear(Session& session) {
  Terminal& door = session.door;
  door.Door_Delay(1500);
  Door_Title(door, "  `#Fear Overwhelms Your Soul!");
  Door_Print_Line(door,
                  "  `!Those `#ice-cold blue eyes `!freeze the blood in your veins.  Before ");
  Door_Print_Line(door, "  `!the stranger can say another word, you turn and run down the dark ");
  Door_Print_Line(door, "  `!forest path as fast as your shaking legs will carry you`%! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!When at last you stop to catch your breath, you look back.  Nobody ");
  Door_Print_Line(door, "  `!is following you.  You were running from nothing but your own ");
  Door_Print_Line(door, "  `@cowardice`!.  Ashamed, you head back towards town.  Perhaps after ");
  Door_Print_Line(door, "  `!a good night's sleep you will find the courage to come back and ");
  Door_Print_Line(door, "  `!face your fears.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `0Perhaps a bottle of `!Scotch Whiskey `0might help also, you think `%... ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  session.Fled_In_Fear = true;
}

}  // namespace murk
