/*
 * Runs a burglary from the lock to the way out, with the outcome settled apart from the telling.
 * The_Vault counts the try, reads three numbers and compares them with the codes kept in the
 * visit's Lair state; a match hands a draw to Vault_Outcome. There one of the Settle functions
 * changes the LORD player and the module record, stores both and fills a Vault_Result, and the
 * Show functions then tell the story from that result and leave the Lair without returning.
 * Vault_Entry_Check belongs before The_Vault and turns away players who have no try left. The
 * small functions at the end hold the arithmetic and the limits, and change no state.
 */
#include "lair/vault.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/atm.hpp"
#include "lair/conan.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "lair/rescue.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// A number typed at the lock, as the lock shows it: at least two digits.
std::string Entry_Text(std::int32_t n) {
  // The padding matters because The_Vault compares entries with the codes as text: 7 becomes "07"
  // and 0 becomes "00", while 42 stays "42". Without it a code below 10 could not match its
  // two-digit form.
  return (n <= 9 ? "0" : "") + std::to_string(n);
}

// What the draw at the lock brought. It is worked out, applied and stored with its news before
// the first pause that tells of it, so the caller who hangs up at any of them has had all of it:
// the loot, or the beating with what follows from it.
struct Vault_Result {
  // Settle_Robbery relies on this starting value and never sets the kind; the three branches of
  // Settle_Bust each set their own. Beaten_To_Death stays the kind even when a fairy brings the
  // player back, so fairy has to be looked at as well.
  enum class Kind { Robbed, Saved_By_Conan, Beaten_To_Death, Thrown_Out } kind = Kind::Robbed;
  Vault_Loot loot{};                    // robbed
  std::int16_t beating = 0;             // busted: the hit points beaten out
  // Taken straight after the beating, before Conan heals or spares the player, so it can differ
  // from the hit points in the LORD record by the time the screens are shown.
  std::int16_t hit_points_after = 0;    // busted: what the beating left
  Conan_Healing healing;                // saved by Conan
  bool spared = false;                  // saved by Conan: he gave 25 hit points to a dying player
  Fairy_Help fairy = Fairy_Help::None;  // beaten to death
  Experience_Loss experience{};         // beaten to death, and no fairy saved the player
  Guards_Haul haul;                     // beaten to death or thrown out
};

// Applies a successful robbery. The bank only sets the size of the loot: nothing is taken out of
// it, and the gold and gems are added to what the player carries. The amounts from Vault_Loot_For
// are already cut to the room left, so they can be added as they are, and the same figures go to
// the day's counters.
void Settle_Robbery(Session& session, Vault_Result& result) {
  Lord_Player& lord = session.lord;
  result.loot = Vault_Loot_For(lord.Gold(), lord.Gems(), lord.Bank(), lord.Level());
  const auto [gold, gems] = result.loot;
  lord.Gold() += gold;
  session.player.Gold_Today() += gold;
  lord.Gems() += gems;
  session.player.Gems_Today() += gems;
  // Both marks are set together because Vault_Closed_Today asks for both. With just one of them
  // the vault would count as open for the rest of this visit.
  Lair(session).Vault_Robbed_Earlier = true;
  session.player.set_Vault_Robbed(true);
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Write_News(session,
             "  `0" + lord.Name() + " `%robbed the `#Vault `%today over at `#\"Murkhollow`!\"`0!",
             "  `%The lucky thief got `$" + Format_Commas(gold) + " `!Gold, `%and `$" +
                 Format_Commas(gems) + " `!Gems.");
}

// Applies the beating and then takes one of three ways. If Conan was paid he steps in, whatever
// the beating left; otherwise fewer than 1 hit point means death, and anything more means being
// thrown out. The order matters: Conan is asked about first, so a paid protector also covers a
// beating that would have killed.
void Settle_Bust(Session& session, Vault_Result& result) {
  Lord_Player& lord = session.lord;
  result.beating = static_cast<std::int16_t>(Vault_Beating_Loss(lord.Hit_Points()));
  lord.Hit_Points() -= result.beating;
  result.hit_points_after = lord.Hit_Points();
  if (Lair(session).Conan_Paid_Earlier) {
    result.kind = Vault_Result::Kind::Saved_By_Conan;
    // Settle_Conan_Heal is called just when there is something to heal.
    // Show_Conan_Saves_The_Burglar repeats this test on hit_points_after to know whether there is
    // a healing to tell of, so the two conditions have to change together.
    if (lord.Hit_Points() < lord.Hit_Max() || lord.Hit_Points() <= 0)
      result.healing = Settle_Conan_Heal(session);
    // The hit points are read again here, after the healing had its chance to raise them. A player
    // still at exactly 0 whose record says Conan_Healed gets 25 hit points instead of dying. The
    // paid marks are then cleared both in the visit and in the record, and the store at the end of
    // the function saves it.
    if (lord.Hit_Points() == 0 && session.player.Conan_Healed()) {
      result.spared = true;
      lord.Hit_Points() = 25;
      // Saving a life uses the protection up for the rest of the day, not only for this visit.
      Lair(session).Conan_Paid_Earlier = false;
      session.player.set_Conan_Paid(false);
      Lair(session).Killed_In_Lair = false;
    }
  } else if (lord.Hit_Points() < 1) {
    result.kind = Vault_Result::Kind::Beaten_To_Death;
    // The beating may leave a value below zero in the field; death is stored as exactly 0.
    lord.Hit_Points() = 0;
    lord.Dead() = Lord_Yes;
    Lair(session).Killed_In_Lair = true;
    // The death is stored before the fairy is settled, so the dead state is already on record when
    // Settle_Fairy_At_Death begins its own work.
    Store_Lord_Player_On(session);
    result.fairy = Settle_Fairy_At_Death(session);
    // A rescue skips all the costs of dying: no experience is taken, the guards get nothing and no
    // news is written. The experience and haul fields then stay as Vault_Result created them. With
    // any other answer from the fairy the losses are taken and stored before the second piece of
    // news, which tells of the guards' half.
    if (result.fairy != Fairy_Help::Rescue) {
      result.experience = Take_Experience(session, -Vault_Death_Loss(lord.Experience()));
      Write_News(
          session, "  `0" + lord.Name() + " `%was `@KILLED `%over at `#\"Murkhollow`2!\" ",
          "  `%The `#" + session.Class_Word + " `%was captured by the guards while trying to rob",
          "  `%the `0Lair's `!Vault.  `%The unlucky burglar was beaten to death`#! ", News_Rule);
      result.haul = Guards_Take_Half(session);
      Store_Lord_Player_On(session);
      Save_Player_Record(session);
      Write_News(session, "  `%The `#Lair's `%guards got `$HALF `%of the varmint's `0Gold Coins`#!",
                 "  `%The guards also got `0HALF `%of `!" + lord.Name() + "'s `0Gems`#!",
                 "  `%That visit to the `0Lair's Vault `%cost `%the scalawag severely`#!",
                 News_Rule);
    }
  } else {
    result.kind = Vault_Result::Kind::Thrown_Out;
    // A burglar who lives through the beating loses half to the guards just as a dead one does,
    // but keeps all experience: Take_Experience is called in the death branch alone.
    result.haul = Guards_Take_Half(session);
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
  }
  // This is the store that the Conan branch and a fairy's rescue depend on, since neither saves
  // its last changes itself. The other ways have stored already, and storing again does them no
  // harm.
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
}

// Must run once per draw, because it moves gold, takes losses and writes news. Whatever the
// screens need later has to be put in the result here, as the Show functions work nothing out
// anew.
Vault_Result Settle_Vault_Outcome(Session& session, int r) {
  Vault_Result result;
  if (Vault_Robbery_Succeeds(r))
    Settle_Robbery(session, result);
  else
    Settle_Bust(session, result);
  return result;
}

// Tells of the loot and ends in Leave_Lair, which does not come back. Nothing is stored here, so
// the result must have been settled beforehand.
[[noreturn]] void Show_Robbery(Session& session, const Vault_Result& result,
                               const std::array<std::string, 3>& entries) {
  Terminal& door = session.door;
  const auto [gold, gems] = result.loot;
  Door_Print_Line(door, "    `#SUCCESS`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@Congratulations!  `%The Vault codes you used were these: ");
  Door_Print_Line(door, "    `%V`%ault `%c`%odes`!: `$" + Vault_Codes_Text(entries));
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You put a few drops of oil on the hinges, so they will not squeak,");
  Door_Print_Line(door, "  `0and slowly pull on the handle.  The heavy door swings open without");
  Door_Print_Line(door,
                  "  `0a sound!  Inside, the vault is piled high with `$Gold `0and `!Gems`0.");
  Door_Print_Line(door, "  `0Working as fast as you can, you stuff your `$gold pouch `0and your");
  Door_Print_Line(door, "  `!gem pouch `0until they are both bulging, then you close the vault");
  Door_Print_Line(door, "  `0door behind you.");
  Door_Print_Line(door, "    `%You grab `$" + Format_Commas(gold) + "`% in `!Gold `%and `$" +
                            Format_Commas(gems) + "`% `!Gems`%!");
  // From level 1 up the vault offers at least 2,000 gold and 25 gems, so a zero here means the
  // pouch had no room left under its cap. The two notices are independent, and both appear when
  // both pouches are full.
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
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Trying hard to look innocent, you walk quickly to the `#Lair's");
  Door_Print_Line(door, "  `0exit, whistling a happy tune.  Nobody stops you, and a few minutes");
  Door_Print_Line(door, "  `0later you are on the path back to Town, a much richer warrior!");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

[[noreturn]] void Show_Conan_Saves_The_Burglar(Session& session, const Vault_Result& result) {
  Terminal& door = session.door;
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
  // Tests the hit points as the beating left them. The LORD record already holds the healed or
  // spared figure at this point, so testing that instead could hide a healing that did take place.
  if (result.hit_points_after < session.lord.Hit_Max() || result.hit_points_after <= 0) {
    Show_Conan_Heal(session, result.healing);
    door.Door_Delay(3000);
  }
  Door_Print_Line(door, "  `0You run for your life, past the guards lying on the floor and out");
  Door_Print_Line(door,
                  "  `0of the vault room, thankful that you hired the `$Large Man `0for your");
  Door_Print_Line(door, "  `0protection today.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You are evicted from the `#Lair, `%and have to leave.");
  Door_Blank_Lines(door, 1);
  if (result.spared) {
    Door_Print_Line(door, "  `!Conan `%gives you `$25 `0Hit-Points, `%sparing you from `@death.");
    Door_Print_Line(door, "  `%That's the only reason you survived that fatal beating`@!");
    Door_Print_Line(door, "  `%Now you better go get a full healing from someone`@!! ");
    // Settle_Bust makes no call to Settle_Fairy_At_Death when Conan was paid, and this line
    // explains that to a spared player who owns a fairy.
    if (session.info.Fairy) {
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "    `!Your `0Fairy `!is not allowed to do anything by `#Conan. ");
    }
    Door_Blank_Lines(door, 1);
  }
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

[[noreturn]] void Show_Beaten_To_Death(Session& session, const Vault_Result& result) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0The guards keep on beating you long after you stop moving.  At last");
  Door_Print_Line(door, "  `0one of them raises his club high over his head, and brings it down");
  Door_Print_Line(door, "  `0on your skull with a final, sickening `@CRACK`0!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `@Your spirit leaves your bleeding corpse.  You are `%DEAD!!");
  Door_Print_Line(door, "    `%Your Hit-Points have dropped to `@Zero`%!");
  Door_Blank_Lines(door, 1);
  // The fairy's part comes before the losses because Settle_Bust takes experience and the guards'
  // half only when the fairy did not rescue the player.
  Show_Fairy_At_Death(session, result.fairy);
  Show_Experience_Loss(session, result.experience);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@DEATH `0claims you `%-- `0as your spirit cries out for help `6....");
  Door_Print_Line(door, "  `0But no one comes to your rescue as things go totally dark`%! ");
  door.Door_Delay(3000);
  Show_Guards_Haul(door, result.haul);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Died);
}

[[noreturn]] void Show_Thrown_Out(Session& session, const Vault_Result& result) {
  Terminal& door = session.door;
  Door_Print_Line(door, "  `0The guards beat you until you pass out.  When you wake up, you are");
  Door_Print_Line(door, "  `0lying in the woods, covered from head to toe in stinking garbage.");
  Door_Print_Line(door, "  `0Bruised and bleeding, you get back on your feet, and slowly walk");
  Door_Print_Line(door, "  `0back to Town.");
  Door_Blank_Lines(door, 1);
  // At least 1 hit point is left whenever this screen is reached. Because the beating takes 99%,
  // anyone who came with 51 to 149 hit points reads 1 here.
  Door_Print_Line(door, "  `%You only have `!" + Format_Commas(result.hit_points_after) +
                            " `0Hit-Point `%left now!!");
  Show_Guards_Haul(door, result.haul);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

// Tells the part that all three bust endings share, then hands over to the one that fits. The hit
// points shown are those right after the beating, so the reader learns of Conan or the fairy only
// after the pause.
[[noreturn]] void Show_Bust(Session& session, const Vault_Result& result) {
  Terminal& door = session.door;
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
  Door_Print_Line(door,
                  "      `#You `@LOSE `$" + Format_Commas(result.beating) + " `#Hit-Points`%!");
  // Tests below 1 rather than equal to 0, so a negative remainder is told as zero too.
  if (result.hit_points_after < 1)
    Door_Print_Line(door,
                    "      `#You now have `!ZERO `0Hit-Points, `#and are at `@death's `6door`%!");
  else
    Door_Print_Line(door, "      `#You now have `!" + Format_Commas(result.hit_points_after) +
                              " `0Hit-Points, `#and are in extreme pain`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Lying in pain, you pray that `$Conan `!or a `0Fairy `!will come to");
  Door_Print_Line(door, "  `!your rescue.  But in the `#Lair `!they may save a warrior from");
  Door_Print_Line(door, "  `@death `!only `%ONCE `!a day, for the `@Grim Reaper `!hates to be");
  Door_Print_Line(door, "  `!cheated of a soul `%...");
  Door_Print_Line(door, "  `6--------------------------------------------------------------- ");
  Door_Blank_Lines(door, 1);
  Door_More(door);

  // The cases have no break because the functions they call never return. If one of them were made
  // to return, control would run on into the next ending. The default stands for Thrown_Out;
  // Robbed does not get this far, since Vault_Outcome sends it to Show_Robbery.
  switch (result.kind) {
    case Vault_Result::Kind::Saved_By_Conan:
      Show_Conan_Saves_The_Burglar(session, result);
    case Vault_Result::Kind::Beaten_To_Death:
      Show_Beaten_To_Death(session, result);
    default:
      Show_Thrown_Out(session, result);
  }
}

// Settles first, then pauses and tells. No else is needed after Show_Robbery, as it does not
// return, and for the same reason nothing in The_Vault after a call to this function is reached.
[[noreturn]] void Vault_Outcome(Session& session, int r,
                                const std::array<std::string, 3>& entries) {
  const Vault_Result result = Settle_Vault_Outcome(session, r);
  Door_More(session.door);
  Door_Clear_Screen(session.door);
  Door_Blank_Lines(session.door, 1);
  if (result.kind == Vault_Result::Kind::Robbed) Show_Robbery(session, result, entries);
  Show_Bust(session, result);
}

}  // namespace

std::string Vault_Codes_Text(const std::array<std::string, 3>& codes) {
  return codes[0] + " " + codes[1] + " " + codes[2];
}

// The robbery is checked before the number of tries, so a player who robbed the vault on the
// second try meets the refusal that costs experience and not the free one. The loss is taken on
// each such refusal, not once a day, and before the pause.
bool Vault_Entry_Check(Session& session) {
  Terminal& door = session.door;
  const Player_Record& player = session.player;
  if (Vault_Closed_Today(player.Vault_Robbed(), Lair(session).Vault_Robbed_Earlier)) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "      `@WHOA THERE`%!!  `@VAULT ACCESS DENIED`%!! ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!You robbed the vault earlier today successfully, so you are ");
    Door_Print_Line(door, "  `@NOT `!allowed to visit it again until tomorrow. `0Go away`%!! ");
    Door_Blank_Lines(door, 1);
    Lose_Experience(session, -Vault_Refusal_Loss(session.lord.Experience()));
    Door_More(door);
    return false;
  }
  // Asks about the try that would come next. With 0 or 1 visits behind the player, try 1 or 2 may
  // go ahead; with 2 visits it would be try 3, which is refused.
  if (Vault_Try_Allowed(player.Vault_Visits() + 1)) return true;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0\"You have already visited the Vault `$" +
                            std::to_string(player.Vault_Visits()) + " `0times today.");
  Door_Print_Line(door, "  `0No more visits are allowed today.  Try again tomorrow.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  return false;
}

// Returns to the caller after a change of mind, a refused try, wrong codes or a vault already
// closed. The right codes on an open vault leave through Vault_Outcome instead. Walking away at
// the first question costs nothing, because the try is counted only after T.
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
  const char choice = Event_Choice(session, "TLQ");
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
  // Read after the count went up, so this is the number of the current try and goes to
  // Vault_Try_Allowed without the 1 that Vault_Entry_Check adds.
  const std::uint8_t visits = session.player.Vault_Visits();
  Door_Print_Line(door, "    `0This is attempt `$" + std::to_string(visits) +
                            "`0 to get inside the vault today.  You get ");
  Door_Print_Line(door, "    `0up to `!TWO `0chances per day.  If you succeed, on your `$FIRST ");
  Door_Print_Line(door, "    `0try, you can't visit the vault again until tomorrow. ");
  Door_Blank_Lines(door, 1);
  // Vault_Entry_Check normally stops the player earlier. This holds the limit when the function is
  // entered without it, and such a visit has still been counted.
  if (!Vault_Try_Allowed(visits)) {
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
  // All three numbers are read before any is compared, so the player is not told which of them was
  // wrong.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Door_Print(door, "  `$Vault number `#" + std::to_string(i + 1) + "`3: `%  `!");
    const std::int32_t n = session.door.Read_Number();
    Door_Blank_Lines(door, 1);
    entries[i] = Entry_Text(n);
  }
  // Compares text by position: the right three numbers in another order do not open the lock.
  if (entries == Lair(session).Vault_Codes) {
    // Draw counts from 0, so adding 1 gives the 1 to 8 that Vault_Robbery_Succeeds expects; 3 and
    // 5 win.
    const int r = session.random.Draw(Vault_Robbery_Draws) + 1;
    // A visit that knows of an earlier robbery sets the record's mark again if it was missing.
    // Vault_Closed_Today is then true, the outcome is skipped, and even the right codes lead to
    // nothing but the closing pause.
    if (Lair(session).Vault_Robbed_Earlier) {
      session.player.set_Vault_Robbed(true);
      Save_Player_Record(session);
    }
    if (!Vault_Closed_Today(session.player.Vault_Robbed(), Lair(session).Vault_Robbed_Earlier))
      Vault_Outcome(session, r, entries);
  } else {
    Door_Print_Line(door, "  `0I guess you don't know the combination!  You hurry back to ");
    Door_Print_Line(door, "  `0the `#Lair `0hoping that no one saw you trying to steal something!");
  }
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

bool Vault_Try_Allowed(int try_number) {
  return try_number <= Vault_Tries_Per_Day;
}

bool Vault_Closed_Today(bool robbed_today, bool robbed_earlier) {
  return robbed_today && robbed_earlier;
}

bool Vault_Robbery_Succeeds(int draw) {
  return draw == 3 || draw == 5;
}

// At level 5 with 1,000,000 in the bank the fifth is 200,000, well above the floor of 10,000; with
// 10,000 in the bank the fifth is 2,000 and the floor of 10,000 is paid. The floor is applied
// after the clamp, so a negative bank still yields it. Level 3 gives 18 gems, raised to 25, level
// 5 gives 50, and level 12 gives 288, cut to 250.
Vault_Loot Vault_Loot_For(std::int32_t gold, std::int32_t gems, std::int32_t bank, int level) {
  const std::int64_t least = std::int64_t{level} * 2000;
  const std::int64_t gold_loot =
      std::max(std::clamp<std::int64_t>(Cut_Fraction(bank, 2, 10), 0, 100000000), least);
  const std::int32_t gem_loot = std::clamp(level * level * 2, 25, 250);
  // Bounded_Change gives the change and not the new total, which is why Settle_Robbery adds the
  // result. The gem share is also kept from going below zero, so a gem count already over its cap
  // is not reduced by a robbery.
  return {Bounded_Change(gold, static_cast<std::int32_t>(gold_loot), Max_Gold, 0, Add_Capped),
          std::max(Bounded_Change(gems, gem_loot, Stat_Cap, 0, Add_Capped), 0)};
}

// The rounding decides who dies. 50 hit points give 49.5, which rounds to the even 50 and leaves
// none; 51 give 50.49, so 50 are lost and 1 is left; 150 give 148.5, so 148 are lost and 2 are
// left.
std::int32_t Vault_Beating_Loss(std::int32_t hit_points) {
  return static_cast<std::int32_t>(Round_Half_Even(hit_points, 99, 100));
}

// Gives a positive number that the caller negates: 12,345 experience gives 1,234, and anything
// from 0 to 9 gives 0.
std::int32_t Vault_Death_Loss(std::int32_t experience) {
  return static_cast<std::int32_t>(Cut_Fraction(experience, 10, 100));
}

// Also positive and negated by the caller. 12,345 experience gives 308, and a player with fewer
// than 40 loses nothing.
std::int32_t Vault_Refusal_Loss(std::int32_t experience) {
  return static_cast<std::int32_t>(Cut_Fraction(experience, 25, 1000));
}

}  // namespace murk
