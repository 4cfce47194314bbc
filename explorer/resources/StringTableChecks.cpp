/*
 * Registers the Japanese texts and English translations for checking sites, taking a zone's values
 * for a moved site, updating the daylight-saving rules from newer tzdata, and the import wizard's
 * zone option. One function does it in two calls, first the Japanese base list and then the
 * English one, both into the table that also holds the program's general texts. Values enter the
 * texts through numbered places such as %1, not through printf fields. The function keeps no state
 * and returns nothing, so it has only to run before the first of these texts is looked up.
 */
#include "explorer/resources/StringTableChecks.h"

#include "explorer/resources/ResourceChecks.h"
#include "platform/Strings.h"

// RegisterProgramStrings() does not call this, so a program that shows these texts has to call it
// as well. The ids must not collide with those of the other lists, because they all share
// platform::kProgramStrings. Both lists hold the same ids, and a number in a text must mean the
// same value in both languages. In IDS_ZONE_TAKE_QUESTION, for example, %1 is the zone, %2 and %3
// are its offset and rule, and %4 and %5 are the site's present ones. A translation may move the
// numbers within the sentence but not exchange their meaning.
void RegisterCheckStrings()
{
    // The six IDS_CHECK_KIND texts have a matching IDS_CHECK_DETAIL text each, so a new kind of
    // finding needs both. IDS_CHECK_FIX_NONE is for findings that have no automatic fix.
    // IDS_CHECK_SUMMARY and IDS_CHECK_LIST_TIP quote the caption of IDS_CHECK_APPLY, so renaming
    // that button means changing all three. The 500 m and 40 m in IDS_CHECK_TILES_COARSE are
    // written into the text and do not follow a change in the check itself.
    // IDC_WIZ_ZONES_FROM_POSITION, a control number, holds the caption of the option here; its
    // tooltip has an id of its own, IDS_WIZ_ZONES_TIP.
    platform::RegisterStrings(
        platform::kProgramStrings,
        {
            {IDS_ZONE_TAKE_QUESTION,
             "　新しい位置はタイムゾーン %1 の中にあります。\n\n"
             "　このゾーンの時差は %2、夏時間規則は「%3」です。\n"
             "　（観測地の現在の値は %4、「%5」です。）\n\n"
             "　観測地の時差と夏時間規則もこのゾーンに合わせますか？"},
            {IDS_CHECK_TITLE, "観測地の点検 - %1"},
            {IDS_CHECK_COL_SITE, "観測地"},
            {IDS_CHECK_COL_PROBLEM, "問題"},
            {IDS_CHECK_COL_DETAIL, "詳細"},
            {IDS_CHECK_COL_FIX, "修正案"},
            {IDS_CHECK_KIND_TIME, "時差"},
            {IDS_CHECK_KIND_RULE, "夏時間規則"},
            {IDS_CHECK_KIND_ELEVATION, "標高"},
            {IDS_CHECK_KIND_SEA, "海上の位置"},
            {IDS_CHECK_KIND_SIGN, "経度の符号"},
            {IDS_CHECK_KIND_RANGE, "範囲外の値"},
            {IDS_CHECK_FIX_TIME, "時差を %1 にする"},
            {IDS_CHECK_FIX_RULE, "夏時間規則を「%1」にする"},
            {IDS_CHECK_FIX_ELEVATION, "標高を %1 m にする"},
            {IDS_CHECK_FIX_LONGITUDE, "経度を %1 にする"},
            {IDS_CHECK_FIX_NONE, "（自動では直せません。位置を確かめてください）"},
            {IDS_CHECK_SUMMARY, "%1 か所の観測地を点検し、%2 件の問題が見つかりました。直す項目にチェックを付けて"
                                "「選択した修正を適用」をクリックしてください。"},
            {IDS_CHECK_NOTHING_FOUND, "%1 か所の観測地を点検しました。問題は見つかりませんでした。"},
            {IDS_CHECK_APPLY, "選択した修正を適用(&A)"},
            {IDS_CHECK_SHOW, "観測地を選択(&S)"},
            {IDS_CHECK_CLOSE, "閉じる"},
            {IDS_CHECK_PROGRESS, "観測地を点検しています..."},
            {IDS_CHECK_STOP, "中止"},
            {IDS_CHECK_NO_ZONES, "タイムゾーンが分からないため、時差・夏時間規則・海上・経度の符号は点検していません（%1）。"},
            {IDS_CHECK_NO_TILES, "標高タイルがないため、標高は点検していません。"},
            {IDS_CHECK_TILES_COARSE, "標高タイルは粗い（数 km おき、40 m 刻み）ため、500 m を超える差だけを示します。"},
            {IDS_CHECK_APPLIED, "%1 件の修正を適用しました。保存するまでファイルは変わりません。"},
            {IDS_CHECK_APPLY_FAILED, "「%1」の修正を書き込めませんでした。"},
            {IDS_CHECK_STOPPED, "点検を中止しました（%1 か所まで点検済み）。"},
            {IDS_CHECK_DETAIL_TIME, "観測地は %1、位置のタイムゾーン %2 は %3"},
            {IDS_CHECK_DETAIL_RULE, "観測地は「%1」、位置のタイムゾーン %2 は「%3」"},
            {IDS_CHECK_DETAIL_ELEVATION, "標高 %1 m、標高タイルではここは %2 m（タイルは粗く、標本点の間の山や谷は分かりません）"},
            {IDS_CHECK_DETAIL_SEA, "位置が外洋にあります（%1）"},
            {IDS_CHECK_DETAIL_SIGN, "経度 %1 はタイムゾーン %2（%3）の中です。観測地の時差 %4 と夏時間規則は %5（%6）に合います"},
            {IDS_CHECK_DETAIL_RANGE, "標高 %1 m は %2～%3 m の範囲外です"},
            {IDS_CHECK_NO_SITE, "この観測地はもうありません。"},
            {IDS_CHECK_LIST_TIP, "見つかった問題です。ダブルクリックするとその観測地を選択します。"
                                 "チェックを付けた修正が「選択した修正を適用」で書き込まれます。"},
            {IDS_TZDATA_NEWER, "新しいタイムゾーンデータ tzdata %1 があります（夏時間規則は tzdata %2 から作成）。"},
            {IDS_TZDATA_UPDATE, "規則を更新"},
            {IDS_TZDATA_DISMISS, "閉じる"},
            {IDS_TZDATA_UPDATING, "夏時間規則を tzdata %1 から作り直しています..."},
            {IDS_TZDATA_UPDATED, "夏時間規則を tzdata %1 から作り直しました（%2）。"},
            {IDS_TZDATA_FAILED, "　夏時間規則を更新できませんでした。\n\n%1"},
            {IDS_TZDATA_UPDATE_TIP, "この計算機のタイムゾーンデータから夏時間規則ファイルを作り直します"
                                    "（marivane-cli dst update と同じです）。規則の番号は変わりません。"},
            {IDC_WIZ_ZONES_FROM_POSITION, "時差と夏時間規則を位置のタイムゾーンから決める(&Z)"},
            {IDS_WIZ_ZONES_TIP, "規則を持たない形式から読み込んだ観測地に、その位置のタイムゾーンの時差と夏時間規則を"
                                "付けます（marivane-cli import --zones-from-position と同じです）。"},
            {IDS_WIZ_ZONES_UNAVAILABLE, "タイムゾーンの検索ファイルがないため、位置から時差を決めることはできません。"},
            {IDS_WIZ_ZONES_TAKEN, "%1 か所の観測地が位置のタイムゾーンの時差と夏時間規則になりました。"},
        });
    // The & marks the letter that works as the keyboard shortcut. Both languages use the same
    // letters, A, S and Z: Japanese adds them in brackets after the caption, English marks them
    // within it. Long texts are split into adjacent literals, which the compiler joins with
    // nothing between, so an English piece that ends at a word must carry its own blank, as "Apply
    // Chosen " does in IDS_CHECK_SUMMARY. The quoted button name and the 500 m and 40 m figures
    // are repeated here and have to be changed together with the Japanese list.
    platform::RegisterTranslation(
        platform::kLanguageEnglish, platform::kProgramStrings,
        {
            {IDS_ZONE_TAKE_QUESTION,
             "The new position lies in the time zone %1.\n\n"
             "That zone keeps %2 with the daylight-saving rule \"%3\".\n"
             "(The site has %4 and \"%5\".)\n\n"
             "Take the zone's UTC offset and daylight-saving rule for the site as well?"},
            {IDS_CHECK_TITLE, "Check Sites - %1"},
            {IDS_CHECK_COL_SITE, "Site"},
            {IDS_CHECK_COL_PROBLEM, "Problem"},
            {IDS_CHECK_COL_DETAIL, "Details"},
            {IDS_CHECK_COL_FIX, "Proposed fix"},
            {IDS_CHECK_KIND_TIME, "UTC offset"},
            {IDS_CHECK_KIND_RULE, "Daylight-saving rule"},
            {IDS_CHECK_KIND_ELEVATION, "Elevation"},
            {IDS_CHECK_KIND_SEA, "At sea"},
            {IDS_CHECK_KIND_SIGN, "Longitude sign"},
            {IDS_CHECK_KIND_RANGE, "Value out of range"},
            {IDS_CHECK_FIX_TIME, "Set the UTC offset to %1"},
            {IDS_CHECK_FIX_RULE, "Set the rule to \"%1\""},
            {IDS_CHECK_FIX_ELEVATION, "Set the elevation to %1 m"},
            {IDS_CHECK_FIX_LONGITUDE, "Set the longitude to %1"},
            {IDS_CHECK_FIX_NONE, "(no automatic fix: check the position)"},
            {IDS_CHECK_SUMMARY, "%1 sites checked, %2 findings. Tick the fixes to make and click \"Apply Chosen "
                                "Fixes\"."},
            {IDS_CHECK_NOTHING_FOUND, "%1 sites checked; nothing was found."},
            {IDS_CHECK_APPLY, "&Apply Chosen Fixes"},
            {IDS_CHECK_SHOW, "&Select Site"},
            {IDS_CHECK_CLOSE, "Close"},
            {IDS_CHECK_PROGRESS, "Checking sites..."},
            {IDS_CHECK_STOP, "Stop"},
            {IDS_CHECK_NO_ZONES, "Zones are unknown, so UTC offsets, rules, the sea and longitude signs were not "
                                 "checked (%1)."},
            {IDS_CHECK_NO_TILES, "No elevation tiles: elevations were not checked."},
            {IDS_CHECK_TILES_COARSE, "The elevation tiles are coarse (samples a few kilometres apart, 40 m steps): "
                                     "only differences over 500 m are shown."},
            {IDS_CHECK_APPLIED, "%1 fixes applied. The file changes when it is saved."},
            {IDS_CHECK_APPLY_FAILED, "The fix of \"%1\" could not be written."},
            {IDS_CHECK_STOPPED, "The check was stopped after %1 sites."},
            {IDS_CHECK_DETAIL_TIME, "The site keeps %1; the zone at its position, %2, keeps %3"},
            {IDS_CHECK_DETAIL_RULE, "The site follows \"%1\"; the zone at its position, %2, follows \"%3\""},
            {IDS_CHECK_DETAIL_ELEVATION, "Elevation %1 m; the elevation tiles give %2 m here (coarse tiles: a peak or "
                                         "a pit between samples is missed)"},
            {IDS_CHECK_DETAIL_SEA, "The position is in the open sea (%1)"},
            {IDS_CHECK_DETAIL_SIGN, "Longitude %1 is in the zone %2 (%3); the site's %4 and rule fit %5 (%6)"},
            {IDS_CHECK_DETAIL_RANGE, "Elevation %1 m is outside %2 to %3 m"},
            {IDS_CHECK_NO_SITE, "This site is gone."},
            {IDS_CHECK_LIST_TIP, "The findings. Double-click one to select its site; the ticked fixes are written by "
                                 "\"Apply Chosen Fixes\"."},
            {IDS_TZDATA_NEWER, "Newer time-zone data: tzdata %1 (the rules were made from tzdata %2)."},
            {IDS_TZDATA_UPDATE, "Update the Rules"},
            {IDS_TZDATA_DISMISS, "Dismiss"},
            {IDS_TZDATA_UPDATING, "Rebuilding the daylight-saving rules from tzdata %1..."},
            {IDS_TZDATA_UPDATED, "The daylight-saving rules were rebuilt from tzdata %1 (%2)."},
            {IDS_TZDATA_FAILED, "The daylight-saving rules could not be updated.\n\n%1"},
            {IDS_TZDATA_UPDATE_TIP, "Rebuilds the rules file from this computer's time-zone data (as marivane-cli dst "
                                    "update does). The rule codes stay the same."},
            {IDC_WIZ_ZONES_FROM_POSITION, "&Zones from the position (UTC offset and daylight-saving rule)"},
            {IDS_WIZ_ZONES_TIP, "Gives the sites read from a format without rules the UTC offset and daylight-saving "
                                "rule of the zone at their position (as marivane-cli import --zones-from-position "
                                "does)."},
            {IDS_WIZ_ZONES_UNAVAILABLE, "There is no zone lookup file: zones cannot be taken from the position."},
            {IDS_WIZ_ZONES_TAKEN, "%1 sites took the UTC offset and daylight-saving rule of their zone."},
        });
}
