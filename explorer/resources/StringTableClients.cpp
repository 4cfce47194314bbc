/*
 * Puts the texts for notifying connected applications into the program's string table. The
 * Japanese texts go in as the base entries, then the English ones as a translation of the same
 * table under the same ids. A text added to one list needs its counterpart under the same id in
 * the other.
 */
#include "explorer/resources/ResourceClients.h"

#include "platform/Strings.h"

void RegisterClientStrings()
{
    // The two ITEM_PROMPT texts hold three parts split by newlines: a long prompt, a tooltip and a
    // short caption, in that order. Newlines in the wait question are plain line breaks.
    platform::RegisterStrings(
        platform::kProgramStrings,
        {
            {IDS_NOTIFY_NO_SITE, "(観測地情報は選択されていません)"},
            {IDS_NOTIFY_NO_CLIENTS, "(接続されたアプリケーションはありません)"},
            {IDS_NOTIFY_STANDALONE, "(スタンドアロン起動された場合はこのメニューは無効です)"},
            {IDS_NOTIFY_ALL_CLIENTS, "接続されたすべてのアプリケーション"},
            {IDS_NOTIFY_ITEM_PROMPT, "選択したアプリケーションに観測地情報を通知します。\n観測地情報の通知\n通知"},
            {IDS_NOTIFY_EXIT_ITEM_PROMPT,
             "選択したアプリケーションに観測地情報を通知し、その後 Marivane を終了します。\n観測地情報の通知・終了\n通知終了"},
            {IDS_ANSWER_WAIT_QUESTION,
             "　観測地情報データ送信に対する応答を返さない\nアプリケーションがあります。\n\n"
             "　このアプリケーションからの応答を待たずに、\n処理を続行しますか？\n\n"
             "　［はい］をクリックすると、応答を待たずに処理を\n続行します。\n"
             "　［いいえ］をクリックすると、もうしばらくのあいだ\n応答を待ちつづけます。\n\n　どうしますか？"},
        });
    // The three-part prompts keep both newlines here: "Send the site" is the middle part and
    // "Send" the last. The question explains Yes and No by name, so its wording depends on the box
    // offering those two answers.
    platform::RegisterTranslation(
        platform::kLanguageEnglish, platform::kProgramStrings,
        {
            {IDS_NOTIFY_NO_SITE, "(No site is selected)"},
            {IDS_NOTIFY_NO_CLIENTS, "(No application is connected)"},
            {IDS_NOTIFY_STANDALONE, "(This menu is disabled when Marivane was started on its own)"},
            {IDS_NOTIFY_ALL_CLIENTS, "All connected applications"},
            {IDS_NOTIFY_ITEM_PROMPT, "Sends the site to the chosen application.\nSend the site\nSend"},
            {IDS_NOTIFY_EXIT_ITEM_PROMPT,
             "Sends the site to the chosen application, then closes Marivane.\nSend the site and exit\nSend, exit"},
            {IDS_ANSWER_WAIT_QUESTION,
             "An application has not answered the site that was sent.\n\n"
             "Continue without waiting for its answer?\n\n"
             "Yes: continue without waiting.\nNo: keep waiting a while longer."},
        });
}
