/*
 * Supplies the texts of the map window, the settings pages, the colour and font dialogs, the tips,
 * the about box and the failed help links. One function registers them all, first in Japanese as
 * the base entries of the program's table, then in English as a translation of that table. The two
 * lists run in parallel under the same ids, so an entry added, removed or renumbered in one needs
 * the same change in the other. Several groups are numbered runs built from a first id plus an
 * index, and there the position carries the meaning.
 */
#include "explorer/resources/StringTableMap.h"

#include "explorer/resources/ResourceMap.h"
#include "platform/Strings.h"

// Control ids (IDC_) and plain string ids (IDS_) become keys of the same table, so their values
// must not overlap. A control's own id holds its explanation, which leaves no room for its
// caption; the check boxes and language choices of the map page therefore keep their captions at
// the id plus kMapCaptionOffset. IDC_MAP_GRID, for example, gives the sentence about drawing the
// lines, and IDC_MAP_GRID + kMapCaptionOffset gives "緯度・経度線(&D)". Other controls have a separate
// IDS_ text instead, such as IDS_COLOR_CHANGE_TEXT for IDC_COLOR_CHANGE.
void RegisterMapStrings()
{
    // The contour runs share one order of heights: index 0 is -400 m, 1 is 0 m, 2 is 200 m, up to
    // 8 for 9000 m. Button explanations and labels use that index directly, while the list of
    // colour kinds puts seven map colours first, so its index is 7 higher: 400 m is 3 in the
    // contour runs and 10 among the colour kinds. Inserting a height shifts all three runs. %1 and
    // %2 mark places for values filled in later. The file filter pairs a description with a
    // pattern, split by "|" and closed by "||".
    platform::RegisterStrings(
        platform::kProgramStrings,
        {
            {IDS_MAP_CENTER_HERE, "マウス位置を画面中央に設定(&C)"},
            {IDS_MAP_MOVE_SITE_HERE, "マウス位置を選択観測地に設定(&T)"},
            {IDS_MAP_CONFIRM_DELETE, "「%1」を削除します。\n\nよろしいですか？"},
            {IDS_MAP_CONFIRM_MOVE, "　観測地位置情報が変更されようとしています。\n\n"
                                   "　変更を確定するばあいは、｢はい｣を、操作を取り消したい場合は\n"
                                   "｢いいえ｣ ボタンをクリックしてください。"},
            {IDS_MAP_PANEL_FONT, "-13:0:0:0:400:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"},
            {IDS_MAP_GUIDE_TITLE, "ガイド地図"},
            {IDS_MAP_FONT_SUBSTITUTE, "%1 はこのコンピュータにないため、%2 で描画します。"},
            {IDS_MAP_DATA_MISSING, "地図データがありません。\nmarivane-setup-data で地図データを作成してください。"},

            {IDS_SHEET_CAPTION, "設定"},
            {IDS_PAGE_GENERAL, "設定"},
            {IDS_PAGE_MAP, "地図"},
            {IDS_PAGE_CONTOUR, "等高線地図"},
            {IDS_GENERAL_GROUP, "デフォルトで開く観測地情報ファイル(&O)"},
            {IDS_GENERAL_STANDARD_LABEL, "標準観測地情報ファイル："},
            {IDS_GENERAL_FAVORITE_LABEL, "よく行く観測地情報ファイル："},
            {IDS_OBS_FILE_FILTER, "観測地情報ファイル (*.obs) |*.obs||"},
            {IDS_BROWSE_R, "参照(&R)..."},
            {IDS_BROWSE_E, "参照(&E)..."},
            {IDC_GENERAL_STANDARD, "　スタンドアロン起動時にデフォルトでオープンされる\n｢標準観測地情報ファイル｣です。"},
            {IDC_GENERAL_STANDARD_BROWSE, "　スタンドアロン起動時にデフォルトでオープンされる\n"
                                          "｢標準観測地情報ファイル｣を変更するために、｢ファイ\n"
                                          "ルを開く｣ダイアログを開きます。"},
            {IDC_GENERAL_FAVORITE, "　スタンドアロン起動時にデフォルトでオープンされる\n｢よく行く観測地情報ファイル｣です。"},
            {IDC_GENERAL_FAVORITE_BROWSE, "　スタンドアロン起動時にデフォルトでオープンされる\n"
                                          "｢よく行く観測地情報ファイル｣を変更するために、\n"
                                          "｢ファイルを開く｣ダイアログを開きます。"},

            {IDS_MAPPAGE_GUIDE_GROUP, "ガイド地図ウィンドウ(&G)："},
            {IDS_MAPPAGE_FRAME_LABEL, "表示範囲フレーム："},
            {IDS_MAPPAGE_MAP_GROUP, "地図ウィンドウ(&M)："},
            {IDS_MAPPAGE_LAND_LABEL, "大陸・島："},
            {IDS_MAPPAGE_SEA_LABEL, "海洋・湖："},
            {IDS_MAPPAGE_EXTRA_GROUP, "地図ウィンドウ付加情報："},
            {IDS_MAPPAGE_LABEL_GROUP, "位置表示・ラベル："},
            {IDS_MAPPAGE_COLOR_FACE, "色"},
            {IDS_MAPPAGE_FONT_FACE, "FONT"},
            {IDS_MAPPAGE_LABEL_TEXT, "ラベル"},
            {IDC_MAP_FRAME_COLOR, "　ガイド地図ウィンドウに描画される、地図ウィンドウの\n表示範囲フレームの描画色を変更するために、｢色の\n"
                                  "設定｣ダイアログを開きます。\n　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_LAND_COLOR, "　大陸描画色を変更するために、｢色の設定｣ダイアログを\n開きます。\n　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_SEA_COLOR, "　海洋および湖の描画色を変更するために、｢色の設定｣\nダイアログを開きます。\n"
                                "　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_GRID, "緯度・経度線の描画を行なうかどうかを設定します。"},
            {IDC_MAP_GRID_COLOR, "　緯度・経度線の描画色を変更するために、｢色の設定｣\nダイアログを開きます。\n"
                                 "　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_BORDER, "国境線の描画を行なうかどうかを設定します。"},
            {IDC_MAP_BORDER_COLOR, "　国境線の描画色を変更するために、｢色の設定｣\nダイアログを開きます。\n"
                                   "　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_PREFECTURE, "県境（日本）線の描画を行なうかどうかを設定します。"},
            {IDC_MAP_PREFECTURE_COLOR, "　県境（日本）線の描画色を変更するために、\n｢色の設定｣ダイアログを開きます。\n"
                                       "　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_STATE, "州境（U.S.A.）線の描画を行なうかどうかを設定します。"},
            {IDC_MAP_STATE_COLOR, "　州境（U.S.A.）線の描画色を変更するために、\n｢色の設定｣ダイアログを開きます。\n"
                                  "　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_LABEL, "地名の描画を行なうかどうかを設定します。"},
            {IDC_MAP_JAPANESE, "地名を和名で描画します。"},
            {IDC_MAP_ENGLISH, "地名を英名で描画します。"},
            {IDC_MAP_LABEL_FONT, "　地名のフォントおよび描画色を変更するために、\n｢フォントの設定｣ダイアログを開きます。\n"
                                 "　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_POSITION, "　現在選択されている観測地の位置を示すシンボルを\n描画するかどうかを設定します。"},
            {IDC_MAP_POSITION_IMAGE, "　現在選択されている観測地の位置を示すシンボルの\n種別をドロップダウンリストの中から選択できます。"},
            {IDC_MAP_POSITION_LABEL, "　現在選択されている観測地の位置を示すラベルを\n描画するかどうかを設定します。\n"
                                     "　この設定をオフにしても、マウスを設定位置付近に\n移動させるとラベルと位置情報はポップアップ表示さ\n"
                                     "れますので、ラベルが多く地図ウィンドウが見づらい\n場合にはこの設定をOFFにすることをお勧めします。"},
            {IDC_MAP_POSITION_FONT, "　現在選択されている観測地の位置を示すラベルの\nフォントおよび描画色を変更するために、｢フォントの\n"
                                    "設定｣ダイアログを開きます。\n　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_FOLDER, "　現在選択されている観測地と同一フォルダ内に存在\nする観測地の位置を示すシンボルを描画するかどうか\n"
                             "を設定します。"},
            {IDC_MAP_FOLDER_IMAGE, "　現在選択されている観測地と同一フォルダ内に存在\nする観測地の位置を示すシンボルの種別をドロップダ\n"
                                   "ウンリストから選択できます。"},
            {IDC_MAP_FOLDER_LABEL, "　現在選択されている観測地と同一フォルダ内に存在\nする観測地の位置を示すラベルを描画するかどうかを\n"
                                   "設定します。\n　この設定をオフにしても、マウスを設定位置付近に\n"
                                   "移動させるとラベルと位置情報はポップアップ表示さ\nれますので、ラベルが多く地図ウィンドウが見づらい\n"
                                   "場合にはこの設定をOFFにすることをお勧めします。"},
            {IDC_MAP_FOLDER_FONT, "　現在選択されている観測地と同一フォルダ内に存在\nする観測地の位置を示すラベルのフォントおよび描画\n"
                                  "色を変更するために、｢フォントの設定｣ダイアログを開\nきます。\n　ボタンの色は、設定された描画色です。"},
            {IDC_MAP_GRID + kMapCaptionOffset, "緯度・経度線(&D)"},
            {IDC_MAP_BORDER + kMapCaptionOffset, "国境(&B)"},
            {IDC_MAP_PREFECTURE + kMapCaptionOffset, "県境（日本）(&P)"},
            {IDC_MAP_STATE + kMapCaptionOffset, "州境（Ｕ.Ｓ.Ａ.）(&S)"},
            {IDC_MAP_LABEL + kMapCaptionOffset, "地名(&L)"},
            {IDC_MAP_JAPANESE + kMapCaptionOffset, "和名(&J)"},
            {IDC_MAP_ENGLISH + kMapCaptionOffset, "英名(&E)"},
            {IDC_MAP_POSITION + kMapCaptionOffset, "選択観測地(&N)"},
            {IDC_MAP_FOLDER + kMapCaptionOffset, "同一フォルダ内の観測地(&F)"},

            {IDC_CONTOUR_SWITCH, "　等高線地図描画を行なうかどうかを設定します。\n　等高線地図描画にはある程度の時間がかかりますので\n"
                                 "快適な操作のために、必要なさいのみツールバーのボタ\nンでＯＮ／ＯＦＦすることをお勧めします。"},
            {IDC_CONTOUR_COLOR_FIRST + 0, "　等高線地図描画時の標高-400ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開きます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 1, "　等高線地図描画時の標高0ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開き\nます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 2, "　等高線地図描画時の標高200ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開き\nます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 3, "　等高線地図描画時の標高400ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開き\nます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 4, "　等高線地図描画時の標高800ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開き\nます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 5, "　等高線地図描画時の標高1600ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開きます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 6, "　等高線地図描画時の標高3200ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開きます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 7, "　等高線地図描画時の標高6400ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開きます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_COLOR_FIRST + 8, "　等高線地図描画時の標高9000ｍでの描画色を\n変更するために、｢色の設定｣ダイアログを開きます。\n"
                                          "　ボタンの色は、設定された描画色です。"},
            {IDC_CONTOUR_BLOCK_MAP, "　標高地図データファイルは36ブロックに分割されています。\n　インストール済みのブロックは未インストールのブロック\n"
                                    "より明度が高く表示されます。ブロック上をクリックするこ\nとで、そのブロックのファイルを元のフォルダからコピーした\n"
                                    "り、ハードディスクから削除することができます。"},
            {IDC_CONTOUR_FOLDER, "　標高地図データファイルがインストールされているフォルダの\nパス名です。\n"
                                 "　ハードディスクに余裕がある場合はデータファイルをハード\nディスクにインストールすると描画速度が早くなります。"},
            {IDC_CONTOUR_BROWSE, "　標高地図データファイルがインストールされているフォルダの\nパス名を変更するために、｢フォルダの選択｣ダイアログを開き\nます。"},
            {IDS_CONTOUR_SWITCH_TEXT, "等高線地図(&C)"},
            {IDS_CONTOUR_COLOR_GROUP, "描画色(&L)："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 0, "-400m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 1, "0m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 2, "200m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 3, "400m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 4, "800m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 5, "1600m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 6, "3200m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 7, "6400m："},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 8, "9000m："},
            {IDS_CONTOUR_TILE_GROUP, "標高地図データファイル"},
            {IDS_CONTOUR_EXPLANATION, "　クリックした地域の標高地図データファイルがハードディスクにインストールされます。"
                                      "既にインストールされていた場合は削除されます。\n　明度が高く表示されている地域はインストール済みの地域です。"},
            {IDS_CONTOUR_FOLDER_LABEL, "インストール先フォルダ："},
            {IDS_CONTOUR_CONFIRM_DELETE, "　ハードディスクにインストールされた標高地図\nデータファイルを削除します。\n\n　よろしいですか？"},
            {IDS_CONTOUR_CONFIRM_COPY, "　元のフォルダの標高地図データファイルを\nインストール先フォルダにコピーします。\n\n"
                                       "　コピー操作を開始してもよろしいですか？"},
            {IDS_CONTOUR_CHOOSE_FOLDER, "等高線地図データファイル・インストール先フォルダの選択"},
            {IDS_CONTOUR_CHOOSE_SOURCE, "標高地図データファイルのあるフォルダの選択"},
            {IDS_CONTOUR_COPYING, "標高地図データファイルをコピーしています..."},
            {IDS_CONTOUR_COPY_FAILED, "標高地図データファイルをコピーできませんでした。\n%1"},
            {IDS_CONTOUR_DELETE_FAILED, "標高地図データファイルを削除できませんでした。\n%1"},
            {IDS_CONTOUR_NOT_ELEVATION_FOLDER, "このフォルダは標高地図データファイルのフォルダではありません。\n%1"},

            {IDS_COLOR_TITLE, "色の設定"},
            {IDS_COLOR_KIND_FIRST + 0, "ガイド地図ウィンドウの表示範囲フレーム線"},
            {IDS_COLOR_KIND_FIRST + 1, "大陸・島"},
            {IDS_COLOR_KIND_FIRST + 2, "海洋・湖"},
            {IDS_COLOR_KIND_FIRST + 3, "国境線"},
            {IDS_COLOR_KIND_FIRST + 4, "県境線（日本）"},
            {IDS_COLOR_KIND_FIRST + 5, "州境線（Ｕ.Ｓ.Ａ.）"},
            {IDS_COLOR_KIND_FIRST + 6, "緯度・経度線"},
            {IDS_COLOR_KIND_FIRST + 7, "等高線地図-400m"},
            {IDS_COLOR_KIND_FIRST + 8, "等高線地図    0m"},
            {IDS_COLOR_KIND_FIRST + 9, "等高線地図 200m"},
            {IDS_COLOR_KIND_FIRST + 10, "等高線地図 400m"},
            {IDS_COLOR_KIND_FIRST + 11, "等高線地図 800m"},
            {IDS_COLOR_KIND_FIRST + 12, "等高線地図1600m"},
            {IDS_COLOR_KIND_FIRST + 13, "等高線地図3200m"},
            {IDS_COLOR_KIND_FIRST + 14, "等高線地図6400m"},
            {IDS_COLOR_KIND_FIRST + 15, "等高線地図9000m"},
            {IDC_COLOR_KIND, "設定を変更したい色の種別を選択してください。"},
            {IDC_COLOR_PREVIEW, "現在選択されている色の種別のプレビュー画面です。"},
            {IDC_COLOR_CHANGE, "　現在選択されている色の種別を変更するために、\n色の設定ダイアログを開きます。"},
            {IDC_COLOR_DEFAULT, "現在選択されている色種別の設定をデフォルト値に戻します。"},
            {IDC_COLOR_ALL_DEFAULT, "すべての色種別の設定をデフォルト値に戻します。"},
            {IDC_COLOR_APPLY, "　ダイアログ操作を続けたまま、変更した色設定を\nアプリケーションの色設定に適用させ、ウィンドウ\nを再描画します。"},
            {IDS_COLOR_CHANGE_TEXT, "色の変更(&C)..."},
            {IDS_COLOR_DEFAULT_TEXT, "デフォルトに戻す(&D)"},
            {IDS_COLOR_ALL_DEFAULT_TEXT, "すべての設定をデフォルト値に戻す(&L)"},
            {IDS_APPLY_TEXT, "適用(&A)"},

            {IDS_FONT_TITLE, "フォントの設定"},
            {IDS_FONT_KIND_FIRST + 0, "地名"},
            {IDS_FONT_KIND_FIRST + 1, "選択観測地名"},
            {IDS_FONT_KIND_FIRST + 2, "同一フォルダ内の観測地名"},
            {IDS_FONT_PREVIEW_TEXT, "岐阜県乗鞍岳畳平駐車場"},
            {IDC_FONT_KIND, "設定を変更したいフォントの種別を選択してください。"},
            {IDC_FONT_PREVIEW, "現在選択されているフォント種別のプレビュー画面です。"},
            {IDC_FONT_CHANGE, "　現在選択されているフォント種別を変更するために、\nフォントの設定ダイアログを開きます。"},
            {IDC_FONT_DEFAULT, "現在選択されているフォント種別の設定をデフォルト値に戻します。"},
            {IDC_FONT_ALL_DEFAULT, "すべてのフォント種別の設定をデフォルト値に戻します。"},
            {IDC_FONT_APPLY, "　ダイアログ操作を続けたまま、変更したフォント設定を\nアプリケーションのフォント設定に適用させ、ウィンドウ\nを再描画します。"},
            {IDS_FONT_CHANGE_TEXT, "フォントの変更(&F)..."},
            {IDS_FONT_SUBSTITUTED, "「%1」はインストールされていないため、「%2」で表示します。"},

            {IDS_TIP_TITLE, "ワンポイント"},
            {IDS_TIP_HEADING, "便利な使い方..."},
            {IDS_TIP_MISSING_FILE, "ワンポイント・ファイルは指定されたフォルダに存在しません。"},
            {IDS_TIP_REWIND_FAILED, "　ヒントのファイル読み込み時に障害が発生しました。"},
            {IDS_TIP_HEADING_FONT, "-24:0:0:0:700:0:0:0:128:3:2:1:17:ＭＳ 明朝"},
            {IDS_TIP_TEXT_FONT, "-13:0:0:0:400:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"},
            {IDS_TIP_CLOSE, "閉じる"},
            {IDS_TIP_HELP, "ヘルプ"},
            {IDC_TIP_STARTUP, "　起動時にワンポイントを表示するかどうか設定します。\n　この設定をオフにしても、ヘルプメニューの［ワンポイント］を\n"
                              "クリックすることで、ワンポイントをご覧になることができます。"},
            {IDC_TIP_NEXT, "次のワンポイントを表示します。"},
            {IDS_TIP_STARTUP_TEXT, "起動時にワンポイントを表示(&S)"},
            {IDS_TIP_NEXT_TEXT, "次を表示(&N)"},

            {IDS_ABOUT_TITLE, "バージョン情報"},
            {IDS_ABOUT_PROGRAM, "Marivane 観測地情報エクスプローラ"},
            {IDS_ABOUT_FREE_MEMORY_LABEL, "Free Memory Size     : "},
            {IDS_ABOUT_FREE_DISK_LABEL, "Free Disk Space Size : "},
            {IDS_ABOUT_COPY_TEXT, "システムファイル情報をクリップボードにコピー(&C)"},
            {IDS_ABOUT_SYSTEM_HEADING, "◆システム バージョン情報"},
            {IDS_ABOUT_LIBRARIES_HEADING, "◆システムファイル・バージョン情報"},
            {IDS_ABOUT_COMMON_HEADING, "◆Marivane コモンファイル・バージョン情報"},
            {IDS_ABOUT_IMPORT_HEADING, "◆Marivane 観測地情報インポート・コンポーネント・バージョン情報"},
            {IDS_ABOUT_EXPORT_HEADING, "◆Marivane 観測地情報エクスポート・コンポーネント・バージョン情報"},
            {IDS_ABOUT_UNAVAILABLE, "Unavailable"},
            {IDS_ABOUT_COMPONENTS_HEADING, "◆Marivane コモン・コンポーネント・バージョン情報"},
            {IDS_ABOUT_FREE_DISK_FORMAT, "%1：　%2 KB"},
            {IDC_ABOUT_VERSION, "Marivane のバージョン番号です。"},
            {IDC_ABOUT_FREE_MEMORY, "使用可能な物理メモリの残容量です。"},
            {IDC_ABOUT_FREE_DISK, "Marivane がインストールされているハードディスクの残容量です。"},
            {IDC_ABOUT_SYSTEM, "システム、関連ファイルのバージョン情報です。\nお問い合わせのさいには、この欄の情報をコピーしてお知らせください。"},
            {IDC_ABOUT_COPY, "　システム、関連ファイルのバージョン情報をテキストとして\nクリップボードに登録します。\n"
                             "　お問い合わせのさいには、メールなどに貼りつけて、この\n情報をお知らせください。"},

            {IDS_HELP_HOME_PAGE_FAILED, "　ホームページ｢Nightfold｣を開くことができませんでした。\n\n"
                                        "　原因は、WWWブラウザがインストールされていないか、あるいは\n"
                                        "インターネットショートカットファイルが見つけられないかの、どちら\nかだと思われます。"},
            {IDS_HELP_MAIL_FAILED, "　メールソフトウェアを起動することができませんでした。\n\n"
                                   "　原因は、メールソフトウェアが正しくインストールされていないか、\n"
                                   "関連つけが正しく行なわれていないためだと思われます。\n"
                                   "　また、インターネットショートカットファイルが見つけられなかった\n可能性も考えられます。"},
            {IDS_HELP_CALL_FAILED, "　インターネット通話ソフトウェアを起動することができませんでした。\n\n"
                                   "　原因は、Microsoft NetMeetingなどのインターネット通話ソフトウェアが\n"
                                   "正しくインストールされていないか、関連つけが正しく行なわれていない\n"
                                   "ためだと思われます。\n　また、インターネットショートカットファイルが見つけられなかった\n"
                                   "可能性も考えられます。"},
        });

    // Follows the Japanese list entry for entry. The font descriptions and the font preview text
    // are repeated unchanged, so both languages use the same fonts and the same Japanese sample.
    // Placeholders keep their numbers, because the values are the same in either language: in
    // IDS_FONT_SUBSTITUTED, %1 is the font that is not installed and %2 the one shown. Access keys
    // sit inside the words and may differ from the Japanese ones, as with the selected site, N
    // there and C here. The two Browse texts differ only in their key, R or E, so that both
    // buttons stay reachable on one page.
    platform::RegisterTranslation(
        platform::kLanguageEnglish, platform::kProgramStrings,
        {
            {IDS_MAP_CENTER_HERE, "&Centre the map here"},
            {IDS_MAP_MOVE_SITE_HERE, "Move the selected si&te here"},
            {IDS_MAP_CONFIRM_DELETE, "Delete \"%1\"?"},
            {IDS_MAP_CONFIRM_MOVE, "The position of the site is about to change.\n\n"
                                   "Click Yes to keep the change, or No to undo it."},
            {IDS_MAP_PANEL_FONT, "-13:0:0:0:400:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"},
            {IDS_MAP_GUIDE_TITLE, "Guide map"},
            {IDS_MAP_FONT_SUBSTITUTE, "%1 is not installed; the map uses %2."},
            {IDS_MAP_DATA_MISSING, "The map data is missing.\nBuild it with marivane-setup-data."},

            {IDS_SHEET_CAPTION, "Settings"},
            {IDS_PAGE_GENERAL, "General"},
            {IDS_PAGE_MAP, "Map"},
            {IDS_PAGE_CONTOUR, "Contour map"},
            {IDS_GENERAL_GROUP, "Site files &opened by default"},
            {IDS_GENERAL_STANDARD_LABEL, "Standard site file:"},
            {IDS_GENERAL_FAVORITE_LABEL, "Favourites site file:"},
            {IDS_OBS_FILE_FILTER, "Site files (*.obs) |*.obs||"},
            {IDS_BROWSE_R, "B&rowse..."},
            {IDS_BROWSE_E, "Brows&e..."},
            {IDC_GENERAL_STANDARD, "The standard site file opened when the program starts on its own."},
            {IDC_GENERAL_STANDARD_BROWSE, "Opens the file dialog to choose the standard site file opened at start."},
            {IDC_GENERAL_FAVORITE, "The favourites site file opened when the program starts on its own."},
            {IDC_GENERAL_FAVORITE_BROWSE, "Opens the file dialog to choose the favourites site file opened at start."},

            {IDS_MAPPAGE_GUIDE_GROUP, "&Guide map window:"},
            {IDS_MAPPAGE_FRAME_LABEL, "View frame:"},
            {IDS_MAPPAGE_MAP_GROUP, "&Map window:"},
            {IDS_MAPPAGE_LAND_LABEL, "Land and islands:"},
            {IDS_MAPPAGE_SEA_LABEL, "Seas and lakes:"},
            {IDS_MAPPAGE_EXTRA_GROUP, "Map window extras:"},
            {IDS_MAPPAGE_LABEL_GROUP, "Positions and labels:"},
            {IDS_MAPPAGE_COLOR_FACE, "Colour"},
            {IDS_MAPPAGE_FONT_FACE, "FONT"},
            {IDS_MAPPAGE_LABEL_TEXT, "Label"},
            {IDC_MAP_FRAME_COLOR, "Opens the colour dialog for the view frame drawn in the guide map.\n"
                                  "The button shows the colour set."},
            {IDC_MAP_LAND_COLOR, "Opens the colour dialog for the land colour.\nThe button shows the colour set."},
            {IDC_MAP_SEA_COLOR, "Opens the colour dialog for the colour of seas and lakes.\nThe button shows the colour set."},
            {IDC_MAP_GRID, "Whether the lines of latitude and longitude are drawn."},
            {IDC_MAP_GRID_COLOR, "Opens the colour dialog for the lines of latitude and longitude.\n"
                                 "The button shows the colour set."},
            {IDC_MAP_BORDER, "Whether national borders are drawn."},
            {IDC_MAP_BORDER_COLOR, "Opens the colour dialog for national borders.\nThe button shows the colour set."},
            {IDC_MAP_PREFECTURE, "Whether the prefectural boundaries of Japan are drawn."},
            {IDC_MAP_PREFECTURE_COLOR, "Opens the colour dialog for the prefectural boundaries of Japan.\n"
                                       "The button shows the colour set."},
            {IDC_MAP_STATE, "Whether the state boundaries of the U.S.A. are drawn."},
            {IDC_MAP_STATE_COLOR, "Opens the colour dialog for the state boundaries of the U.S.A.\n"
                                  "The button shows the colour set."},
            {IDC_MAP_LABEL, "Whether place names are drawn."},
            {IDC_MAP_JAPANESE, "Draws place names in Japanese."},
            {IDC_MAP_ENGLISH, "Draws place names in English."},
            {IDC_MAP_LABEL_FONT, "Opens the font dialog for the font and colour of place names.\n"
                                 "The button shows the colour set."},
            {IDC_MAP_POSITION, "Whether the symbol of the selected site is drawn."},
            {IDC_MAP_POSITION_IMAGE, "Chooses the symbol of the selected site."},
            {IDC_MAP_POSITION_LABEL, "Whether the label of the selected site is drawn.\n"
                                     "Even when it is off, the label and the position pop up when the mouse is near the site."},
            {IDC_MAP_POSITION_FONT, "Opens the font dialog for the font and colour of the selected site's label.\n"
                                    "The button shows the colour set."},
            {IDC_MAP_FOLDER, "Whether the symbols of the sites in the selected site's folder are drawn."},
            {IDC_MAP_FOLDER_IMAGE, "Chooses the symbol of the sites in the selected site's folder."},
            {IDC_MAP_FOLDER_LABEL, "Whether the labels of the sites in the selected site's folder are drawn.\n"
                                   "Even when it is off, the label and the position pop up when the mouse is near a site."},
            {IDC_MAP_FOLDER_FONT, "Opens the font dialog for the labels of the sites in the selected site's folder.\n"
                                  "The button shows the colour set."},
            {IDC_MAP_GRID + kMapCaptionOffset, "Latitude an&d longitude lines"},
            {IDC_MAP_BORDER + kMapCaptionOffset, "National &borders"},
            {IDC_MAP_PREFECTURE + kMapCaptionOffset, "&Prefectures of Japan"},
            {IDC_MAP_STATE + kMapCaptionOffset, "&States of the U.S.A."},
            {IDC_MAP_LABEL + kMapCaptionOffset, "P&lace names"},
            {IDC_MAP_JAPANESE + kMapCaptionOffset, "&Japanese"},
            {IDC_MAP_ENGLISH + kMapCaptionOffset, "&English"},
            {IDC_MAP_POSITION + kMapCaptionOffset, "Sele&cted site"},
            {IDC_MAP_FOLDER + kMapCaptionOffset, "Sites in the same &folder"},

            {IDC_CONTOUR_SWITCH, "Whether the contour colours are drawn.\n"
                                 "They take some time: switching them with the tool bar button when needed is recommended."},
            {IDC_CONTOUR_COLOR_FIRST + 0, "Opens the colour dialog for the contour colour at -400 m."},
            {IDC_CONTOUR_COLOR_FIRST + 1, "Opens the colour dialog for the contour colour at 0 m."},
            {IDC_CONTOUR_COLOR_FIRST + 2, "Opens the colour dialog for the contour colour at 200 m."},
            {IDC_CONTOUR_COLOR_FIRST + 3, "Opens the colour dialog for the contour colour at 400 m."},
            {IDC_CONTOUR_COLOR_FIRST + 4, "Opens the colour dialog for the contour colour at 800 m."},
            {IDC_CONTOUR_COLOR_FIRST + 5, "Opens the colour dialog for the contour colour at 1600 m."},
            {IDC_CONTOUR_COLOR_FIRST + 6, "Opens the colour dialog for the contour colour at 3200 m."},
            {IDC_CONTOUR_COLOR_FIRST + 7, "Opens the colour dialog for the contour colour at 6400 m."},
            {IDC_CONTOUR_COLOR_FIRST + 8, "Opens the colour dialog for the contour colour at 9000 m."},
            {IDC_CONTOUR_BLOCK_MAP, "The elevation data comes in 36 blocks; installed blocks are shown brighter.\n"
                                    "Click a block to install its files or to delete them from the disk."},
            {IDC_CONTOUR_FOLDER, "The folder that holds the installed elevation data files."},
            {IDC_CONTOUR_BROWSE, "Opens the folder dialog to change the folder of the elevation data files."},
            {IDS_CONTOUR_SWITCH_TEXT, "&Contour map"},
            {IDS_CONTOUR_COLOR_GROUP, "Co&lours:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 0, "-400m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 1, "0m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 2, "200m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 3, "400m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 4, "800m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 5, "1600m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 6, "3200m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 7, "6400m:"},
            {IDS_CONTOUR_COLOR_LABEL_FIRST + 8, "9000m:"},
            {IDS_CONTOUR_TILE_GROUP, "Elevation data files"},
            {IDS_CONTOUR_EXPLANATION, "Clicking a region installs its elevation data files on the disk, or deletes them when "
                                      "they are installed.\nBrighter regions are installed."},
            {IDS_CONTOUR_FOLDER_LABEL, "Install folder:"},
            {IDS_CONTOUR_CONFIRM_DELETE, "The installed elevation data files will be deleted.\n\nAre you sure?"},
            {IDS_CONTOUR_CONFIRM_COPY, "The elevation data files will be copied from their source folder to the install folder.\n\n"
                                       "Start copying?"},
            {IDS_CONTOUR_CHOOSE_FOLDER, "Choose the folder for the elevation data files"},
            {IDS_CONTOUR_CHOOSE_SOURCE, "Choose the folder that holds the elevation data files"},
            {IDS_CONTOUR_COPYING, "Copying the elevation data files..."},
            {IDS_CONTOUR_COPY_FAILED, "The elevation data files could not be copied.\n%1"},
            {IDS_CONTOUR_DELETE_FAILED, "The elevation data files could not be deleted.\n%1"},
            {IDS_CONTOUR_NOT_ELEVATION_FOLDER, "This folder is not an elevation data folder.\n%1"},

            {IDS_COLOR_TITLE, "Colour settings"},
            {IDS_COLOR_KIND_FIRST + 0, "Guide map view frame"},
            {IDS_COLOR_KIND_FIRST + 1, "Land and islands"},
            {IDS_COLOR_KIND_FIRST + 2, "Seas and lakes"},
            {IDS_COLOR_KIND_FIRST + 3, "National borders"},
            {IDS_COLOR_KIND_FIRST + 4, "Prefectures (Japan)"},
            {IDS_COLOR_KIND_FIRST + 5, "States (U.S.A.)"},
            {IDS_COLOR_KIND_FIRST + 6, "Latitude and longitude lines"},
            {IDS_COLOR_KIND_FIRST + 7, "Contour map -400m"},
            {IDS_COLOR_KIND_FIRST + 8, "Contour map    0m"},
            {IDS_COLOR_KIND_FIRST + 9, "Contour map  200m"},
            {IDS_COLOR_KIND_FIRST + 10, "Contour map  400m"},
            {IDS_COLOR_KIND_FIRST + 11, "Contour map  800m"},
            {IDS_COLOR_KIND_FIRST + 12, "Contour map 1600m"},
            {IDS_COLOR_KIND_FIRST + 13, "Contour map 3200m"},
            {IDS_COLOR_KIND_FIRST + 14, "Contour map 6400m"},
            {IDS_COLOR_KIND_FIRST + 15, "Contour map 9000m"},
            {IDC_COLOR_KIND, "Choose the kind of colour to change."},
            {IDC_COLOR_PREVIEW, "A preview of the chosen kind of colour."},
            {IDC_COLOR_CHANGE, "Opens the colour chooser for the chosen kind."},
            {IDC_COLOR_DEFAULT, "Sets the chosen kind back to its default colour."},
            {IDC_COLOR_ALL_DEFAULT, "Sets every kind back to its default colour."},
            {IDC_COLOR_APPLY, "Applies the changed colours to the program and redraws, keeping the dialog open."},
            {IDS_COLOR_CHANGE_TEXT, "&Change colour..."},
            {IDS_COLOR_DEFAULT_TEXT, "&Default"},
            {IDS_COLOR_ALL_DEFAULT_TEXT, "A&ll to defaults"},
            {IDS_APPLY_TEXT, "&Apply"},

            {IDS_FONT_TITLE, "Font settings"},
            {IDS_FONT_KIND_FIRST + 0, "Place names"},
            {IDS_FONT_KIND_FIRST + 1, "Selected site name"},
            {IDS_FONT_KIND_FIRST + 2, "Site names in the same folder"},
            {IDS_FONT_PREVIEW_TEXT, "岐阜県乗鞍岳畳平駐車場"},
            {IDC_FONT_KIND, "Choose the kind of font to change."},
            {IDC_FONT_PREVIEW, "A preview of the chosen kind of font."},
            {IDC_FONT_CHANGE, "Opens the font chooser for the chosen kind."},
            {IDC_FONT_DEFAULT, "Sets the chosen kind back to its default font."},
            {IDC_FONT_ALL_DEFAULT, "Sets every kind back to its default font."},
            {IDC_FONT_APPLY, "Applies the changed fonts to the program and redraws, keeping the dialog open."},
            {IDS_FONT_CHANGE_TEXT, "&Change font..."},
            {IDS_FONT_SUBSTITUTED, "\"%1\" is not installed; \"%2\" is shown instead."},

            {IDS_TIP_TITLE, "Tip of the day"},
            {IDS_TIP_HEADING, "Did you know..."},
            {IDS_TIP_MISSING_FILE, "The tips file is not in its folder."},
            {IDS_TIP_REWIND_FAILED, "Reading the tips file failed."},
            {IDS_TIP_HEADING_FONT, "-24:0:0:0:700:0:0:0:128:3:2:1:17:ＭＳ 明朝"},
            {IDS_TIP_TEXT_FONT, "-13:0:0:0:400:0:0:0:128:3:2:1:18:ＭＳ Ｐ明朝"},
            {IDS_TIP_CLOSE, "Close"},
            {IDS_TIP_HELP, "Help"},
            {IDC_TIP_STARTUP, "Whether the tip of the day shows at start.\nThe Help menu shows it at any time."},
            {IDC_TIP_NEXT, "Shows the next tip."},
            {IDS_TIP_STARTUP_TEXT, "&Show tips at start"},
            {IDS_TIP_NEXT_TEXT, "&Next tip"},

            {IDS_ABOUT_TITLE, "About Marivane"},
            {IDS_ABOUT_PROGRAM, "Marivane observing site explorer"},
            {IDS_ABOUT_FREE_MEMORY_LABEL, "Free Memory Size     : "},
            {IDS_ABOUT_FREE_DISK_LABEL, "Free Disk Space Size : "},
            {IDS_ABOUT_COPY_TEXT, "&Copy the system information to the clipboard"},
            {IDS_ABOUT_SYSTEM_HEADING, "◆System version"},
            {IDS_ABOUT_LIBRARIES_HEADING, "◆System libraries"},
            {IDS_ABOUT_COMMON_HEADING, "◆Marivane common files"},
            {IDS_ABOUT_IMPORT_HEADING, "◆Marivane import converters"},
            {IDS_ABOUT_EXPORT_HEADING, "◆Marivane export converters"},
            {IDS_ABOUT_UNAVAILABLE, "Unavailable"},
            {IDS_ABOUT_COMPONENTS_HEADING, "◆Marivane common components"},
            {IDS_ABOUT_FREE_DISK_FORMAT, "%1: %2 KB"},
            {IDC_ABOUT_VERSION, "The version of Marivane."},
            {IDC_ABOUT_FREE_MEMORY, "The physical memory still available."},
            {IDC_ABOUT_FREE_DISK, "The free space of the disk Marivane is installed on."},
            {IDC_ABOUT_SYSTEM, "Versions of the system and the program's files.\nPlease copy them into any question you send."},
            {IDC_ABOUT_COPY, "Copies the version information to the clipboard as text."},

            {IDS_HELP_HOME_PAGE_FAILED, "The home page \"Nightfold\" could not be opened.\n\n"
                                        "No web browser may be installed, or the shortcut file was not found."},
            {IDS_HELP_MAIL_FAILED, "The mail program could not be started.\n\n"
                                   "No mail program may be set up, or the shortcut file was not found."},
            {IDS_HELP_CALL_FAILED, "The internet call program could not be started.\n\n"
                                   "No such program may be set up, or the shortcut file was not found."},
        });
}
