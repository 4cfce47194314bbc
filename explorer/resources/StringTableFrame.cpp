// The frame's texts: menu items, status prompts, tooltips and tool bar
// captions of every command, and the frame's own messages.
#include "explorer/resources/ResourceFrame.h"

#include "platform/Strings.h"

#include <string>

namespace {

// One row per command, holding the four texts shown for it. The row carries its own id, so the
// order of the table has no effect on which text belongs to which command. The pointers refer to
// string literals, which live as long as the program, so nothing here is owned or freed. None of
// the four may be null, because RegisterFrameStrings builds a std::string from the prompt and
// appends the tooltip and caption to it.
struct CommandText {
    // Key of the joined prompt text, and with kMenuTextOffset added, of the menu text. The
    // magnification rows count up from ID_MAP_MAGNIFY_1, each step doubling the factor: + 0 is ×1,
    // + 3 is ×8 and + 6 is ×64. The ids after ID_MAP_MAGNIFY_1 therefore have to stay free for
    // that run.
    unsigned id;
    // Menu item text, where "&" marks the access key, as in "(&N)" for the new file command. It is
    // registered apart from the other three texts, so the marker never ends up in a tooltip or a
    // tool bar caption.
    const char* menu;
    // Full sentence for the status bar. It must not contain a newline, since the first newline of
    // the joined text marks where the tooltip begins.
    const char* prompt;
    // Short name without the "&" marker. A newline in it would push its remainder into the place
    // of the caption.
    const char* tooltip;
    // Text for the tool bar button, often cut down from the tooltip to keep the button narrow: the
    // save-all command has the tooltip "すべて上書き保存" but the caption "全保存", and some captions use
    // half-width katakana for the same reason.
    const char* caption;
};

// clang-format off
const CommandText kCommands[] = {
    {ID_FILE_NEW, "新規作成(&N)", "新しい観測地情報ファイルを作成します。", "新規作成", "新規作成"},
    {ID_FILE_OPEN, "開く(&O)...", "既存の観測地情報ファイルを開きます。", "開く", "開く"},
    {ID_FILE_SAVE, "上書き保存(&V)", "更新された観測地情報ファイルを上書き保存します。", "上書き保存", "保存"},
    {ID_FILE_SAVE_ALL, "すべて上書き保存(&S)", "更新されたすべての観測地情報ファイルを上書き保存します。", "すべて上書き保存", "全保存"},
    {ID_FILE_SAVE_AS, "新規保存(&A)...", "観測地情報ファイルに名前を付けて保存します。", "新規保存", "新規保存"},
    {ID_FILE_EXPORT, "観測地情報エクスポート(&E)...", "観測地情報を他のアプリケーションの形式で書き出します。", "観測地情報エクスポート", "ｴｸｽﾎﾟｰﾄ"},
    {ID_FILE_IMPORT, "観測地情報インポート(&I)...", "他のアプリケーションの観測地情報を取り込みます。", "観測地情報インポート", "ｲﾝﾎﾟｰﾄ"},
    {ID_APP_EXIT, "Marivane 終了(&X)", "Marivane を終了します。", "終了", "終了"},
    {ID_NOTIFY_ONLY, "通知のみ(&N)", "選択した観測地情報をアプリケーションに通知します。", "通知のみ", "通知"},
    {ID_NOTIFY_AND_EXIT, "通知後終了(&E)", "選択した観測地情報をアプリケーションに通知して終了します。", "通知後終了", "通知終了"},
    {ID_SETTINGS, "設定(&E)...", "Marivane の設定を変更します。", "設定", "設定"},
    {ID_UP_FOLDER, "ひとつ上のフィルダヘ(&U)", "ひとつ上のフォルダへ移動します。", "ひとつ上のフィルダヘ", "上へ"},
    {ID_NEW_FOLDER, "新規フォルダ作成(&R)", "新しいフォルダを作成します。", "新規フォルダ作成", "新規作成"},
    {ID_NEW_SITE, "新規観測地作成(&B)", "新しい観測地情報を作成します。", "新規観測地作成", "新規作成"},
    {ID_EDIT_RENAME, "名前の変更(&2)", "選択されている項目の名前を変更します。", "名前の変更", "名前変更"},
    {ID_EDIT_CUT, "切り取り(&X)", "選択されている項目を切り取ってクリップボードに移動します。", "切り取り", "切り取り"},
    {ID_EDIT_COPY, "コピー(&C)", "選択されている項目をクリップボードにコピーします。", "コピー", "ｺﾋﾟｰ"},
    {ID_EDIT_PASTE, "貼り付け(&V)", "クリップボードの内容を貼り付けます。", "貼り付け", "貼り付け"},
    {ID_EDIT_DELETE, "削除(&D)", "選択されている項目を削除します。", "削除", "削除"},
    {ID_EDIT_SEARCH, "観測地情報を検索(&F)..", "観測地情報を検索します。", "観測地情報を検索", "検索"},
    {ID_EDIT_HYPERLINK, "ハイパーリンク(&L)...", "観測地のハイパーリンク先にジャンプします。", "ハイパーリンク", "リンク"},
    {ID_VIEW_LARGE_ICONS, "大きいアイコン(&G)", "大きいアイコンで表示します。", "大きいアイコン", "大アイコン"},
    {ID_VIEW_SMALL_ICONS, "小さいアイコン(&S)", "小さいアイコンで表示します。", "小さいアイコン", "小アイコン"},
    {ID_VIEW_LIST, "一覧(&L)", "一覧で表示します。", "一覧", "一覧"},
    {ID_VIEW_DETAILS, "詳細(&D)", "詳細を表示します。", "詳細", "詳細"},
    {ID_VIEW_STYLE_TOGGLE, "表示スタイルの切り替え", "表示スタイルを順に切り替えます。", "表示スタイル", "ｽﾀｲﾙ"},
    {ID_SORT_REGISTRATION, "登録順に戻す(&F)", "登録順に並べます。", "登録順", "登録順"},
    {ID_SORT_NAME1, "名前1順(&N)", "名前1の順に並べます。", "名前1順", "名前1順"},
    {ID_SORT_NAME2, "名前2順(&M)", "名前2の順に並べます。", "名前2順", "名前2順"},
    {ID_SORT_LONGITUDE, "経度順(&G)", "経度の順に並べます。", "経度順", "経度順"},
    {ID_SORT_LATITUDE, "緯度順(&T)", "緯度の順に並べます。", "緯度順", "緯度順"},
    {ID_SORT_ELEVATION, "標高順(&H)", "標高の順に並べます。", "標高順", "標高順"},
    {ID_SORT_TIME_DIFFERENCE, "世界時との時差順(&D)", "世界時との時差の順に並べます。", "時差順", "時差順"},
    {ID_SORT_DST, "サマータイム種別順(&S)", "サマータイム種別の順に並べます。", "サマータイム種別順", "ｻﾏｰﾀｲﾑ順"},
    {ID_VIEW_AUTO_ARRANGE, "アイコンの自動整列(&A)", "アイコンを自動的に整列します。", "アイコンの自動整列", "自動整列"},
    {ID_VIEW_LINE_UP, "等間隔に整列(&Y)", "アイコンを等間隔に整列します。", "等間隔に整列", "等間隔"},
    {ID_BARS_SHOW_ALL, "すべてのツールバーを表示(&V)", "すべてのツールバーを表示します。", "すべてのツールバーを表示", "全表示"},
    {ID_BARS_HIDE_ALL, "すべてのツールバーを非表示(&H)", "すべてのツールバーを隠します。", "すべてのツールバーを非表示", "全非表示"},
    {ID_BAR_FILE, "ファイルバー(&1)", "ファイルバーの表示/非表示を切り替えます。", "ファイルバー", "ファイルバー"},
    {ID_BAR_OPERATION, "操作バー(&2)", "操作バーの表示/非表示を切り替えます。", "操作バー", "操作バー"},
    {ID_BAR_VIEW, "表示バー(&3)", "表示バーの表示/非表示を切り替えます。", "表示バー", "表示バー"},
    {ID_BAR_MAP, "地図バー(&4)", "地図バーの表示/非表示を切り替えます。", "地図バー", "地図バー"},
    {ID_BAR_HELP, "ヘルプバー(&5)", "ヘルプバーの表示/非表示を切り替えます。", "ヘルプバー", "ヘルプバー"},
    {ID_BARS_CAPTIONS, "ボタン名付加(&T)", "ツールバーのボタンに名前を付けます。", "ボタン名付加", "ボタン名"},
    {ID_BARS_STYLE, "スタイルの変更(&Y)", "ツールバーのスタイルを変更します。", "スタイルの変更", "スタイル"},
    {ID_BARS_SIZE, "ボタンサイズの変更(&Z)", "ツールバーのボタンの大きさを変更します。", "ボタンサイズの変更", "サイズ"},
    {ID_VIEW_STATUS_BAR, "ステータスバー(&S)", "ステータスバーの表示/非表示を切り替えます。", "ステータスバー", "ステータスバー"},
    {ID_VIEW_PROPERTY_BAR, "プロパティバー(&P)", "プロパティバーの表示/非表示を切り替えます。", "プロパティバー", "ﾌﾟﾛﾊﾟﾃｨ"},
    {ID_FONT_SETTINGS, "フォントの設定(&F)...", "地図のフォントを設定します。", "フォントの設定", "フォント"},
    {ID_COLOR_SETTINGS, "色の設定(&C)...", "地図の色を設定します。", "色の設定", "色"},
    {ID_MAP_ZOOM_IN, "拡大(&U)", "地図を拡大します。", "拡大", "拡大"},
    {ID_MAP_ZOOM_OUT, "縮小(&D)", "地図を縮小します。", "縮小", "縮小"},
    {ID_MAP_MAGNIFY_1 + 0, "×１(&1)", "地図の倍率を１倍にします。", "×１", "×１"},
    {ID_MAP_MAGNIFY_1 + 1, "×２(&2)", "地図の倍率を２倍にします。", "×２", "×２"},
    {ID_MAP_MAGNIFY_1 + 2, "×４(&3)", "地図の倍率を４倍にします。", "×４", "×４"},
    {ID_MAP_MAGNIFY_1 + 3, "×８(&4)", "地図の倍率を８倍にします。", "×８", "×８"},
    {ID_MAP_MAGNIFY_1 + 4, "×１６(&5)", "地図の倍率を１６倍にします。", "×１６", "×１６"},
    {ID_MAP_MAGNIFY_1 + 5, "×３２(&6)", "地図の倍率を３２倍にします。", "×３２", "×３２"},
    {ID_MAP_MAGNIFY_1 + 6, "×６４(&7)", "地図の倍率を６４倍にします。", "×６４", "×６４"},
    {ID_MAP_CONTOURS, "等高線表示(&H)", "等高線地図を表示します。", "等高線表示", "等高線"},
    {ID_MAP_BORDERS, "国境線(&B)", "国境線を表示します。", "国境線", "国境線"},
    {ID_MAP_PREFECTURES, "県境（日本）(&P)", "県境（日本）を表示します。", "県境（日本）", "県境"},
    {ID_MAP_STATES, "州境（ＵＳＡ）(&S)", "州境（ＵＳＡ）を表示します。", "州境（ＵＳＡ）", "州境"},
    {ID_MAP_GRID, "緯度・経度線(&L)", "緯度・経度線を表示します。", "緯度・経度線", "緯・経度"},
    {ID_MAP_PLACE_NAMES, "地名(&G)", "地名を表示します。", "地名", "地名"},
    {ID_MAP_SAME_FOLDER, "同一フォルダ内の観測地(&O)", "同一フォルダ内の観測地を表示します。", "同一フォルダ内の観測地", "地名"},
    {ID_HELP_CONTENTS, "オンラインヘルプ(&H)", "オンラインヘルプを表示します。", "オンラインヘルプ", "ﾍﾙﾌﾟ"},
    {ID_HELP_CONTEXT, "状況依存ヘルプ(&C)", "クリックした項目のヘルプを表示します。", "状況依存ヘルプ", "状況依存"},
    {ID_HELP_TIP, "ワンポイント(&P)...", "ワンポイントを表示します。", "ワンポイント", "ﾜﾝﾎﾟｲﾝﾄ"},
    {ID_HELP_HOME_PAGE, "Nightfoldホームページ(&W)", "Nightfold のホームページを開きます。", "Nightfoldホームページ", "WWW"},
    {ID_HELP_MAIL, "作者へメールを送る(&M)", "作者へメールを送ります。", "作者へメールを送る", "ﾒｰﾙ"},
    {ID_HELP_CALL, "作者とインターネット通話(&N)", "作者とインターネット通話をします。", "作者とインターネット通話", "通話"},
    {ID_APP_ABOUT, "バージョン情報(&A)...", "プログラムのバージョン情報を表示します。", "バージョン情報", "ﾊﾞｰｼﾞｮﾝ"},
    {ID_HELP_F1, "ヘルプ", "現在の作業のヘルプを表示します。", "ヘルプ", "ヘルプ"},
};
// clang-format on

} // namespace

// Fills the program's table in two passes: first two entries for each row of kCommands, then the
// texts that belong to no command, such as menu titles, bar names, pane formats and messages. To
// add a command, a row in kCommands is enough; the loop derives both of its entries.
void RegisterFrameStrings()
{
    using platform::kProgramStrings;
    // Each row yields two entries under two ids, because the menu text and the joined prompt text
    // cannot share one key.
    for (const CommandText& c : kCommands) {
        // Joins the three texts as prompt, tooltip, caption with a newline between them. For
        // ID_MAP_ZOOM_IN the result is "地図を拡大します。\n拡大\n拡大". Both newlines are written even when
        // tooltip and caption are equal, so the caption stays the third part. The std::string
        // around the prompt is needed because two plain char pointers cannot be added.
        platform::RegisterString(kProgramStrings, c.id,
                                 std::string(c.prompt) + "\n" + c.tooltip + "\n" + c.caption);
        // The menu text sits at a fixed distance from the command id, so code that knows the
        // command can compute the key. This holds only while no other string in the same table
        // uses an id equal to some command id plus kMenuTextOffset.
        platform::RegisterString(kProgramStrings, c.id + kMenuTextOffset, c.menu);
    }
    // The pane texts are printf formats, so arguments must match in type and order. The position
    // takes a string and three integers, then again a string and three integers; 139, 5, 7 in the
    // first group gives "139°05’07”". The time difference prints a sign and one decimal, so 9.0
    // becomes "+9.0", and an elevation of 120 becomes "+120". The size and style variants keep the
    // access keys Z and Y of their commands' menu texts. The 59 bytes in the rename message are
    // fixed text and must follow the limit applied to names.
    platform::RegisterStrings(
        kProgramStrings,
        {
            {IDS_MENU_FILE, "ファイル(&F)"},
            {IDS_MENU_NOTIFY, "通知(&N)"},
            {IDS_MENU_SETTINGS, "設定(&S)"},
            {IDS_MENU_EDIT, "編集(&E)"},
            {IDS_MENU_VIEW, "表示(&V)"},
            {IDS_MENU_VIEW_STYLE, "表示スタイル(&T)"},
            {IDS_MENU_ARRANGE, "アイコンを整列(&I)"},
            {IDS_MENU_CUSTOMIZE, "カスタマイズ(&C)"},
            {IDS_MENU_MAP, "地図(&M)"},
            {IDS_MENU_MAGNIFY, "倍率(&M)"},
            {IDS_MENU_HELP, "ヘルプ(&H)"},
            {IDS_BAR_FILE, "ファイルバー"},
            {IDS_BAR_OPERATION, "操作バー"},
            {IDS_BAR_VIEW, "表示バー"},
            {IDS_BAR_MAP, "地図バー"},
            {IDS_BAR_HELP, "ヘルプバー"},
            {IDS_PROPERTY_BAR, "プロパティバー"},
            {IDS_PANE_POSITION, "%s%03d°%02d’%02d”%s%02d°%02d’%02d”"},
            {IDS_PANE_TIME_DIFFERENCE, "時差%-+3.1fｈ"},
            {IDS_PANE_ELEVATION, "標高%-+dｍ"},
            {IDS_RENAME_CUT, "　名前は 59 バイトまでです。\n\n　入力された名前は 59 バイトで切り詰めました。"},
            {IDS_RENAME_NOT_SJIS, "　名前に使用できない文字が含まれています。\n\n　名前は変更されませんでした。"},
            {IDS_BARS_SIZE_SMALL, "小さいボタンに変更(&Z)"},
            {IDS_BARS_SIZE_LARGE, "大きいボタンに変更(&Z)"},
            {IDS_BARS_STYLE_EXPLORER, "エクスプローラスタイルに変更(&Y)"},
            {IDS_BARS_STYLE_DOCKING, "ドッキング可能なフラットツールバースタイルに変更(&Y)"},
            {IDS_KIND_TITLE_NEW, "ファイル新規作成"},
            {IDS_KIND_TITLE_OPEN, "ファイルを開く"},
            {IDS_KIND_TITLE_SAVE, "ファイルを保存"},
            {IDS_KIND_TITLE_SAVE_AS, "ファイル新規保存"},
            {IDS_KIND_PROMPT_NEW, "新規作成するファイルの種別を選択してください。"},
            {IDS_KIND_PROMPT_OPEN, "開くファイルの種別を選択してください。"},
            {IDS_KIND_PROMPT_SAVE, "保存するファイルの種別を選択してください。"},
            {IDS_KIND_PROMPT_SAVE_AS, "新規保存するファイルの種別を選択してください。"},
            {IDS_KIND_STANDARD, "標準観測地情報ファイル"},
            {IDS_KIND_FAVORITE, "よく行く観測地情報ファイル"},
            {IDS_KIND_BOTH, "標準および、よく行く観測地情報ファイル"},
            {IDS_DROP_COPY_BEFORE, "前位置にコピー(&C)"},
            {IDS_DROP_COPY_AFTER, "次位置にコピー(&P)"},
            {IDS_DROP_COPY_INTO, "フォルダ内にコピー(&Y)"},
            {IDS_DROP_MOVE_BEFORE, "前位置に移動(&M)"},
            {IDS_DROP_MOVE_AFTER, "次位置に移動(&V)"},
            {IDS_DROP_MOVE_INTO, "フォルダ内に移動(&E)"},
            {IDS_DROP_COPY_HERE, "ここにコピー(&C)"},
            {IDS_DROP_MOVE_HERE, "ここに移動(&M)"},
            {IDS_DROP_CANCEL, "キャンセル"},
            {IDS_MAP_PLACEHOLDER, "地図"},
            {IDS_LIST_PLACEHOLDER, "観測地一覧"},
        });
}
