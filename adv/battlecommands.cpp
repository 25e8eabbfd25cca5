/*
 * Turns a script command number into one call on the battle side and passes the integers of v
 * along by position. The function is one flat switch: cases that open a mode go through the local
 * helper mode, the others call their function directly. Cases that return hand a value to the
 * script, while the rest break and meet the shared return 0 at the end. No state is kept between
 * calls and no argument is tested here, so v must hold ADV_BATTLE_ARGS readable integers, and
 * judging their values is left to the called function.
 */
#include "adv/battlecommands.h"

#include "battle/patterns.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/spawner.h"
#include "battle/waits.h"

// Commands 94 to 190: each runs one battle function with the integer
// arguments in order; only the getters give the function's result back.
int32_t Adv_BattleCommand(int32_t command, const int32_t* v) {
    // Hands over the whole array instead of single values, so how many integers a mode reads is
    // settled in SCR_OpenMode. The lambda copies the pointer, not the integers.
    auto mode = [v](ScenarioModeEntry entry) { SCR_OpenMode(entry, v); };
    // Scripts name a command by its number, so an existing case must keep its number and its
    // argument order.
    switch (command) {
        case 94:
            Bat_Start();
            break;
        case 95:
            Bat_Release();
            break;
        case 96:
            // Called through adv/commands.cpp, this runs after the system state has been set and
            // the battle retry file requested.
            SCR_BattleRun(v[0]);
            break;
        case 97:
            // The caller in adv/commands.cpp clears Save.charSelDone before this and puts the
            // remembered system state back after it.
            SCR_BattleReady();
            break;
        case 98:
            SCR_BattlePause(v[0]);
            break;
        case 99:
            SCR_SetContact(v[0]);
            break;
        case 100:
            SCR_SetHit(v[0]);
            break;
        case 101:
            SCR_SetVoice(v[0]);
            break;
        case 102:
            SCR_SetSe(v[0]);
            break;
        case 103:
            SCR_ResetClock();
            break;
        case 104:
            // A getter returns straight from its case; with a break the value would be lost and
            // the script would get 0.
            return SCR_GetClock(v[0]);
        case 105:
            return SCR_GetMekaKills(v[0]);
        case 106:
            return SCR_GetResultByte();
        case 107:
            mode(SCRMODE_CHRSEL);
            break;
        case 108:
            return SCR_ChrSelResult(v[0]);
        case 109:
            return SCR_ChrSelResult2(v[0]);
        case 110:
            SCR_ChrSelSetEntry(v[0], v[1], v[2]);
            break;
        case 111:
            mode(SCRMODE_PRACTICE);
            break;
        case 112:
            mode(SCRMODE_STAGESEL);
            break;
        case 113:
            return SCR_StageSelResult();
        case 114:
            mode(SCRMODE_SHOP);
            break;
        case 115:
            mode(SCRMODE_SURVIVAL);
            break;
        case 116:
            mode(SCRMODE_BLOCKINGSEL);
            break;
        case 117:
            return SCR_BlockingSelResult();
        case 118:
            mode(SCRMODE_BLOCKING);
            break;
        case 119:
            mode(SCRMODE_TRIAL_ROUNDS);
            break;
        case 120:
            return SCR_TrialRoundsResult();
        case 121:
            mode(SCRMODE_TIMEATTACK);
            break;
        case 122:
            mode(SCRMODE_TIMEATTACK_RESULT);
            break;
        case 123:
            mode(SCRMODE_TIMEATTACK_RANKING);
            break;
        case 124:
            mode(SCRMODE_TRIAL_TEAM);
            break;
        case 125:
            mode(SCRMODE_RANKRESULT);
            break;
        case 126:
            mode(SCRMODE_HELLMENU);
            break;
        case 127:
            // 127 and 129 call nothing and answer a fixed 0, so a script that branches on them
            // takes the same way each time.
            return 0;
        case 128:
            mode(SCRMODE_HELL);
            break;
        case 129:
            return 0;
        case 130:
            mode(SCRMODE_HELLSELECT);
            break;
        case 131:
            mode(SCRMODE_TRIAL_SOLO);
            break;
        case 132:
            mode(SCRMODE_RANKCHECK);
            break;
        case 133:
            mode(SCRMODE_TRIAL_PAIR);
            break;
        case 134:
            Eft_Set(v[0], v[1], v[2], v[3], v[4]);
            break;
        case 135:
            Eft_RemoveAll();
            break;
        case 136:
            Eft_StreamSet(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case 137:
            Eft_StreamStopCmd(v[0]);
            break;
        case 138:
            Eft_StreamMoveCmd(v[0], v[1], v[2]);
            break;
        case 139:
            Eft_StreamFollowCmd(v[0], v[1]);
            break;
        case 140:
            Eft_StreamScatterCmd(v[0], v[1]);
            break;
        case 141:
            sMap_Load(v[0], v[1], v[2]);
            break;
        case 142:
            sMap_Release();
            break;
        case 143:
            sMap_Scroll(v[0], v[1]);
            break;
        case 144:
            sMap_Zoom(v[0]);
            break;
        case 145:
            sMap_ZoomTo(v[0], v[1], v[2]);
            break;
        case 146:
            sMap_Quake(v[0], v[1], v[2], v[3]);
            break;
        case 147:
            sMap_ScrollSpeed(v[0], v[1], v[2]);
            break;
        case 148:
            sMap_ScrollOffset(v[0], v[1]);
            break;
        case 149:
            sMap_Scroll_Rock(v[0]);
            break;
        case 150:
            sMap_Scroll_RockZure(v[0], v[1], v[2]);
            break;
        case 151:
            sMap_ScrollTo(v[0], v[1], v[2]);
            break;
        case 152:
            sMap_ScrollStop();
            break;
        case 153:
            SCR_BrightFade(v[0], v[1], v[2]);
            break;
        case 154:
            SCR_SlowMotion(v[0], v[1], v[2]);
            break;
        case 155:
            SCR_LoadMoveSet(v[0], v[1]);
            break;
        case 156:
            SCR_ReleaseMoveSet(v[0], v[1]);
            break;
        case 157:
            Meka_Load(v[0]);
            break;
        case 158:
            Meka_Release(v[0]);
            break;
        case 159:
            // The longest call: v[0] to v[12] are the thirteen integers that ADV_BATTLE_ARGS is
            // sized for. They share one type, so the compiler cannot notice two that change
            // places. A fourteenth would need a larger ADV_BATTLE_ARGS, since the caller copies
            // just that many.
            Meka_Place(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                       v[12]);
            break;
        case 160:
            Meka_Remove(v[0]);
            break;
        case 161:
            Meka_SetPos(v[0], v[1], v[2], v[3]);
            break;
        case 162:
            Meka_SetMoveAngle(v[0], v[1]);
            break;
        case 163:
            Meka_SetFacing(v[0], v[1]);
            break;
        case 164:
            Meka_SetVisible(v[0], v[1]);
            break;
        case 165:
            Meka_Heal(v[0], v[1]);
            break;
        case 166:
            Meka_AlgClear(v[0]);
            break;
        case 167:
            SCR_Meka_AlgWait(v[0], v[1]);
            break;
        case 168:
            SCR_Meka_AlgLand(v[0]);
            break;
        case 169:
            SCR_Meka_AlgWalk(v[0], v[1], v[2]);
            break;
        case 170:
            SCR_Meka_AlgDash(v[0], v[1], v[2]);
            break;
        case 171:
            SCR_Meka_AlgTurn(v[0], v[1], v[2]);
            break;
        case 172:
            SCR_Meka_AlgAnime(v[0], v[1], v[2], v[3], v[4]);
            break;
        case 173:
            SCR_Meka_AlgShow(v[0], v[1]);
            break;
        case 174:
            SCR_Meka_AlgSpeed(v[0], v[1], v[2], v[3]);
            break;
        case 175:
            SCR_Meka_AlgAngle(v[0], v[1]);
            break;
        case 176:
            SCR_Meka_AlgStart();
            // Passes nothing from v, unlike 167 to 175, which hand over at least v[0].
            break;
        case 177:
            SCR_WaitAlg();
            // The waits from 177 to 185 have no loop here: the function is called once and the
            // command then gives 0.
            break;
        case 178:
            SCR_WaitMekaIdle(v[0]);
            break;
        case 179:
            SCR_WaitMekaLand(v[0]);
            break;
        case 180:
            SCR_WaitHit();
            break;
        case 181:
            SCR_WaitZoom(v[0]);
            break;
        case 182:
            SCR_WaitScroll();
            break;
        case 183:
            SCR_WaitSlow(v[0]);
            break;
        case 184:
            SCR_WaitExpOrbs();
            break;
        case 185:
            SCR_WaitAllIdle();
            break;
        case 186:
            sECNT_Clear();
            break;
        case 187:
            // Reads v[0] to v[8]. Entries beyond what the script passed may be left from an
            // earlier command, so a new parameter here also needs scripts that supply it.
            sECNT_SetEnm(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
            break;
        case 188:
            SCR_EventClear();
            break;
        case 189:
            SCR_EventSet(v[0], v[1], v[2], v[3]);
            break;
        case 190:
            return SCR_EventGet();
        default:
            // A number without a case calls nothing and gives 0, which the script cannot tell from
            // a command that ran.
            break;
    }
    return 0;
}
