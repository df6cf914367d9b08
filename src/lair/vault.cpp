#include "lair/vault.hpp"

#include <array>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/atm.hpp"
#include "lair/conan.hpp"
#include "lair/lair_menu.hpp"
#include "lair/rescue.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

constexpr std::int32_t Loot_Cap = 100000000;

char Ask_Choice(Session& session, const char* allowed) {
  Terminal& door = session.door;
  Door_Print(door, "    `!What is your choice, `$" + session.lord.Name() + "?`!: `$");
  const char choice = Door_Get_Choice(door, allowed);
  Door_Echo_Choice(door, choice);
  return choice;
}

std::string Codes_Text(const std::array<std::string, 3>& codes) {
  return codes[0] + " " + codes[1] + " " + codes[2];
}

// A number typed at the lock, as the lock shows it: at least two digits.
std::string Entry_Text(std::int32_t n) {
  return (n <= 9 ? "0" : "") + std::to_string(n);
}

// Half the gold, then half the gems, each only when there is some; the caller stores the records.
void Guards_Take_Half(Session& session) {
  if (session.lord.Gold() > 0) {
    Door_Blank_Lines(session.door, 1);
    Gold_Theft(session);
  }
  if (session.lord.Gems() > 0) {
    Door_Blank_Lines(session.door, 1);
    Gem_Theft(session);
  }
}

[[noreturn]] void Robbery_Succeeds(Session& session, const std::array<std::string, 3>& entries) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Print_Line(door, "    `#SUCCESS`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@Congratulations!  `%The Vault codes you used were these: ");
  Door_Print_Line(door, "    `%V`%ault `%c`%odes`!: `$" + Codes_Text(entries));
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You put a few drops of oil on the hinges, so they will not squeak,");
  Door_Print_Line(door, "  `0and slowly pull on the handle.  The heavy door swings open without");
  Door_Print_Line(door,
                  "  `0a sound!  Inside, the vault is piled high with `$Gold `0and `!Gems`0.");
  Door_Print_Line(door, "  `0Working as fast as you can, you stuff your `$gold pouch `0and your");
  Door_Print_Line(door, "  `!gem pouch `0until they are both bulging, then you close the vault");
  Door_Print_Line(door, "  `0door behind you.");

  std::int64_t loot = Cut_Fraction(lord.Bank(), 2, 10);
  if (loot < 0) loot = 0;
  if (loot > Loot_Cap) loot = Loot_Cap;
  const std::int64_t least = std::int64_t{lord.Level()} * 2000;
  if (loot < least) loot = least;
  const std::int32_t gold =
      Bounded_Change(lord.Gold(), static_cast<std::int32_t>(loot), Max_Gold, 0, Add_Capped);
  lord.Gold() += gold;
  session.player.Gold_Today() += gold;

  std::int32_t wanted = std::int32_t{lord.Level()} * lord.Level() * 2;
  if (wanted < 25) wanted = 25;
  if (wanted > 250) wanted = 250;
  std::int32_t gems = Bounded_Change(lord.Gems(), wanted, Stat_Cap, 0, Add_Capped);
  if (gems < 0) gems = 0;
  lord.Gems() += gems;
  session.player.Gems_Today() += gems;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);

  Door_Print_Line(door, "    `%You grab `$" + Format_Commas(gold) + "`% in `!Gold `%and `$" +
                            Format_Commas(gems) + "`% `!Gems`%!");
  if (gold == 0 || gems == 0) Door_Blank_Lines(door, 1);
  if (gold == 0)
    Door_Print_Line(
        door, "  `@Sorry, but you already have `$Two Billion `!Gold Coins!  `%No reward today.");
  if (gems == 0)
    Door_Print_Line(door, "  `@Sorry, but you already have `$32,000 `!Gems!   `%No reward today.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You slip out of the vault room before anyone of the `#McCour clan");
  Door_Print_Line(door, "  `0notices that something is missing.  With a little luck, nobody will");
  Door_Print_Line(door, "  `0find out until you are long gone `%...");
  Write_News(session,
             "  `0" + lord.Name() + " `%robbed the `#Vault `%today over at `#\"Murkhollow`!\"`0!",
             "  `%The lucky thief got `$" + Format_Commas(gold) + " `!Gold, `%and `$" +
                 Format_Commas(gems) + " `!Gems.");
  session.Vault_Robbed_Earlier = true;
  session.player.set_Vault_Robbed(true);
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Trying hard to look innocent, you walk quickly to the `#Lair's");
  Door_Print_Line(door, "  `0exit, whistling a happy tune.  Nobody stops you, and a few minutes");
  Door_Print_Line(door, "  `0later you are on the path back to Town, a much richer warrior!");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

[[noreturn]] void Conan_Saves_The_Burglar(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Print_Line(door, "  `!Suddenly `$Conan `!bursts into the room, swinging a big club.  With");
  Door_Print_Line(door, "  `!a few mighty blows he knocks the guards out cold, and pulls you back");
  Door_Print_Line(door, "  `!on your feet.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `%\"Get out of here `@NOW`%!\", `!he whispers to you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `0\"So, that's what you hide in your pants! `%THANKS!`0\", `!you reply.");
  Door_Print_Line(door, "  `%\"Your humor is not amusing!  Now go before you get us `#BOTH");
  Door_Print_Line(door, "  `%killed!!,\" `#Conan `%demands`#!  ");
  Door_Blank_Lines(door, 1);
  if (lord.Hit_Points() < lord.Hit_Max() || lord.Hit_Points() <= 0) {
    Conan_Heal(session);
    if (session.Conan_Healed_Now && !session.player.Conan_Healed()) {
      session.player.set_Conan_Healed(true);
      Save_Player_Record(session);
    }
    door.Door_Delay(3000);
  }
  Door_Print_Line(door, "  `0You run for your life, past the guards lying on the floor and out");
  Door_Print_Line(door,
                  "  `0of the vault room, thankful that you hired the `$Large Man `0for your");
  Door_Print_Line(door, "  `0protection today.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You are evicted from the `#Lair, `%and have to leave.");
  Door_Blank_Lines(door, 1);
  if (lord.Hit_Points() == 0 && session.player.Conan_Healed()) {
    lord.Hit_Points() = 25;
    // Saving a life uses the protection up for the rest of the day, not only for this visit.
    session.Conan_Paid_Earlier = false;
    session.player.set_Conan_Paid(false);
    session.Killed_In_Lair = false;
    Store_Lord_Player_On(session);
    Save_Player_Record(session);
    Door_Print_Line(door, "  `!Conan `%gives you `$25 `0Hit-Points, `%sparing you from `@death.");
    Door_Print_Line(door, "  `%That's the only reason you survived that fatal beating`@!");
    Door_Print_Line(door, "  `%Now you better go get a full healing from someone`@!! ");
    if (session.info.Fairy) {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "    `!Your `0Fairy `!is not allowed to do anything by `#Conan. ");
    }
    Door_Blank_Lines(door, 1);
  }
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

[[noreturn]] void Beaten_To_Death(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  lord.Hit_Points() = 0;
  lord.Dead() = Lord_Yes;
  session.Killed_In_Lair = true;
  Store_Lord_Player_On(session);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0The guards keep on beating you long after you stop moving.  At last");
  Door_Print_Line(door, "  `0one of them raises his club high over his head, and brings it down");
  Door_Print_Line(door, "  `0on your skull with a final, sickening `@CRACK`0!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `@Your spirit leaves your bleeding corpse.  You are `%DEAD!!");
  Door_Print_Line(door, "    `%Your Hit-Points have dropped to `@Zero`%!");
  Door_Blank_Lines(door, 1);
  Fairy_At_Death(session);
  Lose_Experience(session, static_cast<std::int32_t>(-Cut_Fraction(lord.Experience(), 10, 100)));
  Write_News(
      session, "  `0" + lord.Name() + " `%was `@KILLED `%over at `#\"Murkhollow`2!\" ",
      "  `%The `#" + session.Class_Word + " `%was captured by the guards while trying to rob",
      "  `%the `0Lair's `!Vault.  `%The unlucky burglar was beaten to death`#! ", News_Rule);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@DEATH `0claims you `%-- `0as your spirit cries out for help `6....");
  Door_Print_Line(door, "  `0But no one comes to your rescue as things go totally dark`%! ");
  door.Door_Delay(3000);
  Store_Lord_Player_On(session);
  Guards_Take_Half(session);
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Write_News(session, "  `%The `#Lair's `%guards got `$HALF `%of the varmint's `0Gold Coins`#!",
             "  `%The guards also got `0HALF `%of `!" + lord.Name() + "'s `0Gems`#!",
             "  `%That visit to the `0Lair's Vault `%cost `%the scalawag severely`#!", News_Rule);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Died);
}

[[noreturn]] void Thrown_Out(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Print_Line(door, "  `0The guards beat you until you pass out.  When you wake up, you are");
  Door_Print_Line(door, "  `0lying in the woods, covered from head to toe in stinking garbage.");
  Door_Print_Line(door, "  `0Bruised and bleeding, you get back on your feet, and slowly walk");
  Door_Print_Line(door, "  `0back to Town.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You only have `!" + Format_Commas(lord.Hit_Points()) +
                            " `0Hit-Point `%left now!!");
  Guards_Take_Half(session);
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Write_News(session,
             "  `0" + lord.Name() + " `%got caught robbing the vault over at `#Murkhollow`%!",
             "  `%The shop's guards beat the skunk severely and threw him out of the Lair.",
             "  `0The `%" + session.Class_Word +
                 " `0returned to Town, bleeding badly, and covered in garbage`%! ",
             News_Rule);
  Write_News(session, "  `%The `#Lair's `%guards got `!HALF `%of the varmint's `!Gold Coins!",
             "  `%The guards also got `!HALF `%of the scalawag's `!Gems!",
             "  `!That visit to the `0Lair's Vault `!cost `0" + lord.Name() + " severely!",
             News_Rule);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

[[noreturn]] void Busted(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Print_Line(door, "  `!You succeeded in opening the vault door`%!  `!However, this is ");
  Door_Print_Line(door, "  `!simply not a good day to be a thief around here.");
  Door_Blank_Lines(door, 1);
  Door_Print_Centred(door, "  `@YOU ARE BUSTED!!");
  Door_Print_Line(door, "`%  =============================================================== ");
  Door_Print_Line(door,
                  "  `0Just as you step inside, the `!Corridor Guard `0comes by on his rounds");
  Door_Print_Line(door, "  `0and sounds the alarm.  Within seconds `#Leland `0and his bodyguard");
  Door_Print_Line(door,
                  "  `0come running into the room.  `@\"Thief!\" `0Leland screams.  `@\"Teach");
  Door_Print_Line(door, "  `@this scum what happens to those who steal from the McCour clan!\"");
  Door_Print_Line(door, "  `0The guards grab you, and beat you nearly to death with their clubs.");
  Door_Print_Line(door, "  `0Then they drag you down the hall, to throw you into the garbage pit");
  Door_Print_Line(door, "  `0behind the `#Lair`0.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `!As you are dragged out of the `#Vault, `!your health suffers `@badly.");
  Door_Print_Line(door, "  `0Two guards take turns beating you up for several `6LONG `0minutes.");

  const std::int16_t hit_points = lord.Hit_Points();
  const auto loss = static_cast<std::int16_t>(Round_Half_Even(hit_points, 99, 100));
  lord.Hit_Points() -= loss;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Door_Print_Line(door, "      `#You `@LOSE `$" + Format_Commas(loss) + " `#Hit-Points`%!");
  if (lord.Hit_Points() < 1)
    Door_Print_Line(door,
                    "      `#You now have `!ZERO `0Hit-Points, `#and are at `@death's `6door`%!");
  else
    Door_Print_Line(door, "      `#You now have `!" + Format_Commas(lord.Hit_Points()) +
                              " `0Hit-Points, `#and are in extreme pain`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Lying in pain, you pray that `$Conan `!or a `0Fairy `!will come to");
  Door_Print_Line(door, "  `!your rescue.  But in the `#Lair `!they may save a warrior from");
  Door_Print_Line(door, "  `@death `!only `%ONCE `!a day, for the `@Grim Reaper `!hates to be");
  Door_Print_Line(door, "  `!cheated of a soul `%...");
  Door_Print_Line(door, "  `6--------------------------------------------------------------- ");
  Door_Blank_Lines(door, 1);
  Door_More(door);

  if (session.Conan_Paid_Earlier) Conan_Saves_The_Burglar(session);
  if (lord.Hit_Points() < 1) Beaten_To_Death(session);
  Thrown_Out(session);
}

[[noreturn]] void Vault_Outcome(Session& session, int r,
                                const std::array<std::string, 3>& entries) {
  Door_More(session.door);
  Door_Clear_Screen(session.door);
  Door_Blank_Lines(session.door, 1);
  if (r == 3 || r == 5) Robbery_Succeeds(session, entries);
  Busted(session);
}

// The words of the hall that depend on who knocks: Leland's wife opens to a man, Leland to a
// woman.
struct Hall_Words {
  const char* title;        // how the player addresses the one at the door
  const char* noun;         // what the one at the door is
  const char* pronoun;      // he or she, of the one at the door
  const char* object;       // him or her
  const char* possessive;   // His or Her
  const char* partner;      // who gives the codes
  const char* walker;       // who walks in on them
  const char* spouse_word;  // what the partner is to the walker
  const char* walker_pronoun;
  const char* warning;  // whom Conan tells the player to keep away from
};

constexpr Hall_Words For_Female_Player = {
    "Warrior", "man",           "he",      "him", "His",
    "Leland",  "Leland's wife", "husband", "she", "her husband"};
constexpr Hall_Words For_Male_Player = {"Lady",          "woman",  "she",  "her", "Her",
                                        "Leland's wife", "Leland", "wife", "he",  "his wife"};

const Hall_Words& Words_For(const Session& session) {
  return session.Is_Female ? For_Female_Player : For_Male_Player;
}

std::string Choice_Line(const Hall_Words& words, const char* options) {
  return std::string("  `0Talking to the `%") + words.title + ":  `%(`![`0Options: `$" + options +
         "`!]`%)";
}

void Conan_Hall_Rescue(Session& session, const Hall_Words& words) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Print_Line(door,
                  "  `0As you are dragged down the `!Hallway, `0your health suffers `@badly, ");
  Door_Print_Line(door, "  `0as other guards punch and kick your body for several minutes.");
  Door_Blank_Lines(door, 1);
  const std::int16_t loss = static_cast<std::int16_t>((lord.Hit_Points() / 10) * 4);
  lord.Hit_Points() -= loss;
  Store_Lord_Player_On(session);
  Door_Print_Line(door,
                  "     `#YOUR `0HIT-POINTS `#GO DOWN `$" + Format_Commas(loss) + " `#POINTS`%!!");
  Door_Print_Line(
      door, "     `!You only have `$" + Format_Commas(lord.Hit_Points()) + " `%Hit-points `!now.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Door_Print_Line(door, "  `$Conan `0bursts in, knocks the guards out, and unties you from the");
  Door_Print_Line(door, "  `0rack.  He hands back your clothes, your armour and your weapon.");
  Door_Print_Line(door, std::string("    `#\"I had a word with `%") + words.walker +
                            "`#.  Keep your mouth shut, and you will");
  Door_Print_Line(door, std::string("    `#be all right.  `!Now Go`%!  `#And stay away from `%") +
                            words.warning + "`0!`#\" ");
  Door_Blank_Lines(door, 1);
  if (lord.Hit_Points() < lord.Hit_Max()) {
    Conan_Heal(session);
    if (session.Conan_Healed_Now && !session.player.Conan_Healed()) {
      session.player.set_Conan_Healed(true);
      Save_Player_Record(session);
    }
  }
  Door_Print_Line(door, "  `!You are relieved that he rescued you, and thank him. ");
  if (session.Is_Female) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `!You throw your arms around `$Conan's `!neck, and give the big man a");
    Door_Print_Line(door, "  `!long, wet kiss.  For once, the `$Large Man `!is speechless!");
    Door_Blank_Lines(door, 1);
  }
  Door_Print_Line(door, "  `!Then you quickly get out of the `#Hall of Illusion`%!!");
  Door_Blank_Lines(door, 1);
  Write_News(session,
             "  `0" + lord.Name() + " `%got caught in `!Adultery `%over at `#Murkhollow`%!",
             "  `%The warrior was rescued by `#Conan `%from the nasty situation.");
  Store_Lord_Player_On(session);
}

[[noreturn]] void Executed(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  door.Door_Delay(2000);
  Door_Print_Line(door,
                  "  `0When you wake up, you are tied to the rack in the `#Detaining Room`0.");
  Door_Print_Line(door, "  `0The guards turn the wheel, slowly, again and again, until your bones");
  Door_Print_Line(door, "  `0crack and your screams echo through the whole `#Lair `%...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `@Your spirit leaves your bleeding corpse.  You are `%DEAD!!");
  Door_Blank_Lines(door, 1);
  session.Killed_In_Lair = true;
  // The death is written down before the first pause, so hanging up there does not undo it; a
  // fairy's rescue writes the player back to life.
  lord.Hit_Points() = 0;
  lord.Dead() = Lord_Yes;
  Store_Lord_Player_On(session);
  Door_More(door);
  Fairy_At_Death(session);
  door.Door_Delay(2000);
  Lose_Experience(session, static_cast<std::int32_t>(-Round_Half_Even(lord.Experience(), 10, 100)));
  Door_Print_Line(door, "    `#Your `0Hit-Points `#drop all the way to `%Zero! ");
  if (lord.Gold() > 0 || lord.Gems() > 0) Door_Blank_Lines(door, 1);
  Door_More(door);
  Guards_Take_Half(session);
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Write_News(session, "  `0" + lord.Name() + " `%was `@KILLED `%over at `#\"Murkhollow`2!\" ",
             "  `0The `%" + session.Class_Word +
                 " `0was executed for `#Adultery `0at `%Leland's orders! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@DEATH `0claims you `%-- `0as your spirit cries out for help `6....");
  Door_Print_Line(door, "  `0But no one comes to your rescue as things go totally dark! ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Died);
}

void Vault_Codes_Offer(Session& session, const Hall_Words& words) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::string pronoun = words.pronoun;
  Door_Title(door, "  `#Vault codes???");
  Door_Print_Line(door, "  `!\"You know the vault codes?\", `%you inquire.  `0\"Yes, but they ");
  Door_Print_Line(door, "  `0come at a price!\", `%" + pronoun + " states in a seductive tone. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Knowing that the vault is full of `$Gold and Gems, `!you ask, ");
  Door_Print_Line(door, std::string("  `#\"At what price?\"  `%") + words.possessive +
                            " reply is, `0\"I get what I want, and ");
  Door_Print_Line(door, "  `0you get what you want!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print(door, "   `!Pay the price? `0[`$y`#/`$N`0] `#");
  const bool pay = Door_Yes_No(door);
  Door_Print_Line(door, pay ? "`$Yes" : "`#No");
  door.Door_Delay(1500);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  if (!pay) {
    Door_Print_Line(door, "  `#\"Have it your way!  Try and get the codes without my ");
    Door_Print_Line(door, "  help!\", `%" + pronoun + " says.");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }

  Door_Title(door, std::string("  `#Sleeping with `!") + words.partner + "`% ...");
  session.player.set_Hall_Used(true);
  Save_Player_Record(session);
  Door_Print_Line(door, std::string("  `0You completely seduce ") + words.object +
                            " because of greed `%- `0and red-hot desire! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0During your long session of passion, " + pronoun + " whispers ");
  Door_Print_Line(door, "  `0these `%three numbers `0in your ear `%...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "`$          " + Codes_Text(session.Vault_Codes));
  Door_Blank_Lines(door, 1);
  door.Door_Delay(3000);
  Door_Print_Line(door, "    `!You get `#LAID `!extremely well`%!!");
  Door_Blank_Lines(door, 1);
  // Like every stat change, the night and the potion below stop at the 16-bit stats' cap.
  const std::int32_t lay = Bounded_Change(lord.Lays(), 1, Stat_Cap, 0, Add_Capped);
  lord.Lays() += lay;
  Count_Up(session.player.Lays_Today(), lay);
  Door_Print_Line(door, "      `0You `!GAIN `$ONE `0Lay point, `!" + lord.Name() + "`%!");
  Door_Blank_Lines(door, 1);

  const std::int16_t level = lord.Level();
  const std::int32_t bonus =
      Bounded_Change(lord.Charm(), level == 1 ? 10 : level * 5, Stat_Cap, 0, Add_Capped);
  lord.Charm() += bonus;
  session.player.Charm_Today() += bonus;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Door_Print_Line(
      door, "  `!Out of gratitude, for your great love-making skills, `%" + pronoun + " `!grants ");
  Door_Print_Line(door, "  `!you something extra `%... `!Some very special `$Love Potion`%!! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%As you drink the potion, you feel your charisma increase`0! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$You `0GAIN `$" + Format_Commas(bonus) + " `!Charm Points`0!!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Then you both return to enjoying red-hot passion again.");
  Door_More(door);

  const std::string walker = words.walker_pronoun;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("  `0Just then, `#") + words.walker +
                            " `0walks in, and catches you in mid-stroke`0!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("    `@\"How dare you sleep with my `!") + words.spouse_word +
                            "!`#\", `%" + walker + " screams.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "  `0In a fit of rage against your `@adultery, `!" + walker + " `0sentences you to ");
  Door_Print_Line(door, "  `0die on the rack`#!  `0A guard knocks you unconscious, and grabs ");
  Door_Print_Line(door,
                  "  `0you by your feet.  He drags you down the `!Hallway of Illusion `%... ");
  Door_Blank_Lines(door, 1);
  door.Door_Delay(2000);
  if (!session.Conan_Paid_Earlier) Executed(session);
  Conan_Hall_Rescue(session, words);
  Door_More(door);
}

void Hall_Door(Session& session, const Hall_Words& words) {
  Terminal& door = session.door;
  const std::string pronoun = words.pronoun;
  Door_Title(door, std::string("  `#Talking to the `0") + words.title + " `3...");
  Door_Print_Line(door, std::string("  `%The door is answered by a ") + words.noun +
                            " `%dressed in silk lingerie.");
  Door_Print_Line(door, "  `0\"Well hello there!  Are you new in town, or just some fool ");
  Door_Print_Line(
      door, "  `0trying to pry the vault codes out of me?\", `%" + pronoun + " `%questions you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$(`@I`$)`%'m just visiting");
  Door_Print_Line(door, "    `$(`@V`$)`%ault codes?  Do you know them?");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, Choice_Line(words, "IV"));
  const char choice = Ask_Choice(session, "IV");
  door.Door_Delay(1500);
  if (choice == 'V') {
    Vault_Codes_Offer(session, words);
    return;
  }
  Door_Title(door, "  `#Just visiting...");
  Door_Print_Line(door, "  `!\"I'm just visiting for the day.  I ran into `0Alec `!and he ");
  Door_Print_Line(door, std::string("  `!invited me in for a visit,\" `%you explain to ") +
                            words.object + ".\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `!Disappointed, " + pronoun + " says, `0\"That's too bad, I sure would like ");
  Door_Print_Line(door, "  `0some company tonight.  Come back some other time, when you are");
  Door_Print_Line(door, "  `0in the mood for a little more fun!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Reluctantly, you say goodbye and leave the `0Garden.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace

void The_Vault(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#The Vault!");
  Door_Print_Line(door, "  `0Nobody sees you as you sneak into the vault room.  On the heavy iron");
  Door_Print_Line(door, "  `0door of the vault you find a large combination lock.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$Do you wish to `6...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$(`%T`$)   `0- `%Try and crack the combination");
  Door_Print_Line(door, "  `$(`%L,Q`$) `0- `%Leave before someone catches you");
  Door_Blank_Lines(door, 1);
  const char choice = Ask_Choice(session, "TLQ");
  door.Door_Delay(1500);
  if (choice != 'T') {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0Your conscience gets the better of you, and you sneak back out of");
    Door_Print_Line(door, "  `0the vault room.  Are you a coward, or are you just doing the right");
    Door_Print_Line(door, "  `0thing?  Only you know the answer to that `%...");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }

  Door_Title(door, "  `#Trying to crack the code `%....");
  Door_Print_Line(door, "  `0You take a close look at the lock.  It has three dials, and each");
  Door_Print_Line(door, "  `0dial shows two digits.  To open the vault you need three numbers");
  Door_Print_Line(door, "  `0of two digits each, set in the right order.");
  Door_Print_Line(door, "  `%Do you know them?");
  Door_Blank_Lines(door, 1);
  Count_Up(session.player.Vault_Visits(), 1);
  // Saved before the codes are asked for: hanging up at the lock still uses the try.
  Save_Player_Record(session);
  const std::uint8_t visits = session.player.Vault_Visits();
  Door_Print_Line(door, "    `0This is attempt `$" + std::to_string(visits) +
                            "`0 to get inside the vault today.  You get ");
  Door_Print_Line(door, "    `0up to `!TWO `0chances per day.  If you succeed, on your `$FIRST ");
  Door_Print_Line(door, "    `0try, you can't visit the vault again until tomorrow. ");
  Door_Blank_Lines(door, 1);
  if (visits > 2) {
    Door_Print_Line(door, "  `0This IGM only allows players `$TWO `0opportunities per day to ");
    Door_Print_Line(door, "  `0get inside the vault.  You have used up your `%2 `0chances, ");
    Door_Print_Line(door, "  `0so you have to wait until another day to try again. ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "    `$Returning you to the `!Main Lair Menu.");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }

  Door_Print_Line(door, "  `@NOTE:  `%Please enter 2-digit numbers for vault codes!");
  Door_Print_Line(door, "    `%If your code choice is below 10, include the Zero please.");
  Door_Blank_Lines(door, 1);
  std::array<std::string, 3> entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Door_Print(door, "  `$Vault number `#" + std::to_string(i + 1) + "`3: `%  `!");
    const std::int32_t n = session.door.Read_Number();
    Door_Blank_Lines(door, 1);
    entries[i] = Entry_Text(n);
  }
  if (entries == session.Vault_Codes) {
    const int r = session.random.Draw(8) + 1;
    if (session.Vault_Robbed_Earlier) {
      session.player.set_Vault_Robbed(true);
      Save_Player_Record(session);
    }
    if (!(session.player.Vault_Robbed() && session.Vault_Robbed_Earlier))
      Vault_Outcome(session, r, entries);
  } else {
    Door_Print_Line(door, "  `0I guess you don't know the combination!  You hurry back to ");
    Door_Print_Line(door, "  `0the `#Lair `0hoping that no one saw you trying to steal something!");
  }
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Hall_Of_Illusions(Session& session) {
  Terminal& door = session.door;
  const Hall_Words& words = Words_For(session);
  Door_Title(door, "  `#Hall of Illusions");
  Door_Print_Line(door, "  `0As you wander around the `#Lair`0, you notice a hallway that you had");
  Door_Print_Line(door, "  `0never seen before.  Its walls shimmer and change their colour as");
  Door_Print_Line(door, "  `0you look at them, as if they were not really there.  Curious, you");
  Door_Print_Line(door, "  `0step inside, and follow the hallway deeper and deeper into the");
  Door_Print_Line(door, "  `0mountain.  The air grows warm, and smells of perfume.  At the end of");
  Door_Print_Line(door, "  `0the hall, you see a door. You choose to `%...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$(`@K`$)   `0- `%Knock on the door");
  Door_Print_Line(door, "    `$(`@R,Q`$) `0- `%Run away like a scared rat");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, Choice_Line(words, "KRQ"));
  const char choice = Ask_Choice(session, "KRQ");
  door.Door_Delay(1500);
  if (choice != 'K') {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  You always have been a chicken, haven't you?");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  if (!session.player.Hall_Used()) {
    Hall_Door(session, words);
    return;
  }
  Door_Blank_Lines(door, 2);
  Door_Print_Line(door, "  `0You have already visited the `!Hallway `0earlier today.");
  Door_Print_Line(door, "  `0Go try something else in `!The Lair.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace murk
