/*
 * Holds the user-facing texts of the send library in Japanese and English and builds finished
 * messages from them. Say() first makes sure both tables are registered, then looks the text up by
 * its identifier and puts the caller's arguments in place of %1 to %9. The two tables share their
 * identifiers, and a placeholder number stands for the same argument in both, so a caller need not
 * know which language is shown. A text that changes its placeholders has to change in both tables
 * and at its callers together.
 */
#include "send/SendStrings.h"

#include "platform/Strings.h"

#include <mutex>

namespace sitesend {

// Say() calls this on every use, so the senders need no set-up step of their own. Code that looks
// up one of these identifiers through platform::LoadString() directly has to call it first.
// Repeated calls cost little: once the tables are in, call_once() returns without running the
// lambda.
void RegisterSendStrings()
{
    // It has to be static: a flag local to each call would be fresh every time, and the tables
    // would be registered again with each message.
    static std::once_flag once;
    // Sends, reads and probes may run on several worker threads at once. The first one in
    // registers the tables while the others wait here, so none of them looks up a text from a
    // half-registered set. If the lambda throws, the flag stays unset and the next call runs it
    // again. Nothing inside it may call Say(): that would enter call_once() on the same flag from
    // within and deadlock.
    std::call_once(once, [] {
        // Placeholders are numbered by the caller's argument order, not by their place in the
        // sentence, which lets each language order its words freely. With the arguments A and B,
        // IDS_INDI_WRITING reads "B に A を書き込んでいます" here and "writing A to B" in English.
        // Renumbering them to run from left to right would swap the two in one language. The
        // highest number in use is %3.
        platform::RegisterStrings(
            kStringModule,
            {
                {IDS_SEND_NO_DEVICE, "装置の名前がありません: HOST:PORT/DEVICE の形で書いてください"},
                {IDS_SEND_NOT_DEVICE, "装置の名前として使えません: %1"},
                {IDS_SEND_NOT_ADDRESS, "アドレスとして読めません: %1"},
                {IDS_SEND_NOT_PORT, "ポート番号 (1～65535) として読めません: %1"},
                {IDS_SEND_NOT_HOST, "ホスト名として使えません: %1"},
                {IDS_SEND_NOT_STELLARIUM, "Stellarium のアドレス (http://HOST:PORT) として読めません: %1"},
                {IDS_SEND_NOT_TARGET,
                 "送信先として読めません: %1 (indi://HOST:PORT/DEVICE、kstars、stellarium[=URL] のいずれか)"},
                {IDS_SEND_UNKNOWN_HOST, "%1: 見つからないホストです (%2)"},
                {IDS_SEND_NOTHING_ANSWERS, "%1: 応答がありません"},
                {IDS_SEND_NO_ANSWER_IN_TIME, "%1: 制限時間内に応答がありません"},
                {IDS_SEND_GPSD_HOLDS_NO_SITE, "gpsd は位置を知らせるだけで、観測地を保持することはできません"},
                {IDS_SEND_NO_MODULE, "送信モジュール %1 を読み込めないため、送受信できません (%2)"},

                {IDS_SEND_NOT_SENT, "送信しませんでした: %1"},
                {IDS_SEND_NOT_A_NUMBER, "位置が数値ではありません"},
                {IDS_SEND_BEYOND_POLES, "緯度が極を越えています"},
                {IDS_SEND_LONGITUDE_RANGE, "経度が -360～360 度の範囲外です"},
                {IDS_SEND_ELEVATION_RANGE, "標高が -11000～9000 m の範囲外です"},
                {IDS_SEND_OFFSET_RANGE, "UTC との時差が -14～+14 時間の範囲外です"},
                {IDS_SEND_NO_ELEVATION, "標高なし"},

                {IDS_INDI_CANNOT_REACH, "INDI サーバーに届きません: %1"},
                {IDS_INDI_CANNOT_CONNECT, "%1 の INDI サーバーに接続できません"},
                {IDS_INDI_CLOSED, "INDI サーバーが接続を閉じました"},
                {IDS_INDI_NO_SUCH_DEVICE, "INDI サーバーに装置「%1」がありません (ある装置: %2)"},
                {IDS_INDI_NONE, "なし"},
                {IDS_INDI_CONNECTING_DEVICE, "%1 を接続しています"},
                {IDS_INDI_DID_NOT_CONNECT, "「%1」が接続されませんでした%2"},
                {IDS_INDI_IT_SAID, " (装置のメッセージ: %1)"},
                {IDS_INDI_CONNECTING_SERVER, "%1 の INDI サーバーに接続しています"},
                {IDS_INDI_TIME_LIMIT, " (制限時間に達しました)"},
                {IDS_INDI_ZERO_ZERO,
                 "送信しませんでした: INDI の装置は緯度 0°・経度 0° を「位置なし」とみなして無視するため、"
                 "ちょうどその位置の観測地は %1 に渡せません"},
                {IDS_INDI_NO_LOCATION, "%1 には %2 がないため、観測地を保持できません"},
                {IDS_INDI_WRITING, "%2 に %1 を書き込んでいます"},
                {IDS_INDI_CLOSED_WHILE_WRITING, "%1 への書き込み中に INDI サーバーが接続を閉じました"},
                {IDS_INDI_NO_ANSWER, "%1 は %2 の書き込みに制限時間内に応答しませんでした"},
                {IDS_INDI_REFUSED_POSITION, "%1 は位置を断りました%2"},
                {IDS_INDI_IGNORED_POSITION, "%1 は位置を受け取りませんでした: 送信した値 %2"},
                {IDS_INDI_TOOK_GPS_BACK, "%1 は GPS「%2」の位置に戻しました"},
                {IDS_INDI_NOW_HOLDS, "%1 は現在 %2 を保持しています (%3)"},
                {IDS_INDI_FOLLOWS_GPS,
                 "%1 は GPS「%2」に従っており (ACTIVE_DEVICES.ACTIVE_GPS)、測位のたびにその位置を取り込みます。"
                 "この観測地を保つには ACTIVE_GPS を空にするか、GPS の接続を切ってください"},
                {IDS_INDI_IGNORED_OFFSET, "%1 は UTC との時差 %2 を受け取りませんでした (%3)"},
                {IDS_INDI_OFFSET_STANDARD, "標準時 %1"},
                {IDS_INDI_OFFSET_DST, "標準時 %1 + 夏時間 %2"},
                {IDS_INDI_NOW_HOLDS_TIME, "%1 は現在 UTC %2、時差 %3 を保持しています"},
                {IDS_INDI_NO_TIME, "%1 には %2 がないため、時計と UTC との時差はそのままです"},
                {IDS_INDI_CONNECTED, "%1 を接続しました"},
                {IDS_INDI_WAITING_FIX, "%1 の測位を待っています"},
                {IDS_INDI_GIVES_NO_POSITION, "「%1」には %2 がないため、位置がわかりません"},
                {IDS_INDI_NO_FIX, "「%1」は測位できていません (%2 の状態: %3)"},
                {IDS_INDI_NO_FIX_TIME, "「%1」は測位できていません (%2 の状態: %3、制限時間に達しました)"},
                {IDS_INDI_IMPOSSIBLE, "「%1」の知らせる位置はありえない値です: %2"},
                {IDS_INDI_REPORTS, "%1 の位置は %2 です"},
                {IDS_INDI_PROBE_FOUND, "%1 の INDI サーバーに装置「%2」があります (%3)"},
                {IDS_INDI_PROBE_NOT_CONNECTED, "未接続。送信時に接続します"},
                {IDS_INDI_PROBE_LOCATION_LATER, "接続済みですが GEOGRAPHIC_COORD がなく、観測地を保持できません"},
                {IDS_INDI_PROBE_READY, "接続済み、GEOGRAPHIC_COORD があります"},

                {IDS_GPSD_CONNECTING, "%1 の gpsd に接続しています"},
                {IDS_GPSD_CANNOT_REACH, "gpsd に届きません: %1"},
                {IDS_GPSD_CANNOT_CONNECT, "%1 の gpsd に接続できません (%2)"},
                {IDS_GPSD_WAITING, "gpsd の測位を待っています"},
                {IDS_GPSD_CLOSED, "%1 の gpsd が測位の前に接続を閉じました"},
                {IDS_GPSD_NO_FIX, "%1 の gpsd から制限時間内に測位が得られませんでした"},
                {IDS_GPSD_REPORTS, "gpsd の位置は %1 です%2"},
                {IDS_GPSD_2D, " (2 次元測位のため標高がわからず、0 m としました)"},

                {IDS_KSTARS_CONNECTING, "セッションバスに接続しています"},
                {IDS_KSTARS_NO_BUS, "KStars に届くセッションバスがありません%1"},
                {IDS_KSTARS_NOT_RUNNING, "KStars が動いていません (セッションバスに %1 がありません)"},
                {IDS_KSTARS_SETTING, "KStars の観測地を設定しています"},
                {IDS_KSTARS_SET_ERROR, "KStars は観測地を受け取りませんでした: %1 (%2)"},
                {IDS_KSTARS_SET_ODD, "KStars は setGPSLocation に「はい」でも「いいえ」でもない答えを返しました"},
                {IDS_KSTARS_REFUSED, "KStars は観測地を断りました (setGPSLocation が false を返しました)"},
                {IDS_KSTARS_READING, "KStars の観測地を読み返しています"},
                {IDS_KSTARS_NO_LOCATION,
                 "KStars は観測地を受け取りましたが、何を保持しているかを答えませんでした (location() の失敗)"},
                {IDS_KSTARS_BAD_LOCATION, "KStars は観測地を受け取りましたが、location() の答えが観測地ではありません"},
                {IDS_KSTARS_POSITION_IGNORED, "KStars は位置を受け取りませんでした"},
                {IDS_KSTARS_OFFSET_IGNORED, "KStars は標準時の UTC との時差 %1 を受け取りませんでした"},
                {IDS_KSTARS_NOW_HOLDS, "KStars は現在 %1 を保持しています"},
                {IDS_KSTARS_STANDARD_OFFSET, "、標準時の時差 %1"},
                {IDS_KSTARS_OFFSET_NOW, "、現在の時差 %1"},
                {IDS_KSTARS_HOLDS, "KStars に届きます。現在 %1 を保持しています"},

                {IDS_STELLARIUM_NOT_ADDRESS, "Stellarium のアドレスとして読めません: %1"},
                {IDS_STELLARIUM_SETTING, "%1 の Stellarium の観測地を設定しています"},
                {IDS_STELLARIUM_CANNOT_REACH, "%1 の Stellarium のリモートコントロールに届きません: %2"},
                {IDS_STELLARIUM_HTTP, "Stellarium は観測地に HTTP %1 を返しました%2"},
                {IDS_STELLARIUM_PASSWORD, " (リモートコントロールがパスワードを求めています)"},
                {IDS_STELLARIUM_READING, "Stellarium の観測地を読み返しています"},
                {IDS_STELLARIUM_NO_STATUS, "Stellarium は観測地を受け取りましたが、状態の答えに現在地がありません%1"},
                {IDS_STELLARIUM_IGNORED, "Stellarium は観測地を受け取りませんでした"},
                {IDS_STELLARIUM_NOW_HOLDS, "Stellarium は現在 %1 を保持しています%2"},
                {IDS_STELLARIUM_TOO_LARGE, "答えが大きすぎます"},
                {IDS_STELLARIUM_HOLDS, "Stellarium に届きます。現在 %1 を保持しています%2"},
            });
        // Some entries are pieces joined to others, and they carry their own separator.
        // IDS_KSTARS_STANDARD_OFFSET begins with a comma because Holds() appends it straight after
        // the position; with tz0 of 1 and tz of 2 the line ends in ", standard offset +1.00 h,
        // offset now +2.00 h". IDS_KSTARS_NO_BUS has no space before %1, because Reach() passes
        // either a reason that starts with a space and a bracket or an empty string. A space added
        // to the text would be doubled in the first case and left dangling in the second.
        platform::RegisterTranslation(
            platform::kLanguageEnglish, kStringModule,
            {
                {IDS_SEND_NO_DEVICE, "no device: write HOST:PORT/DEVICE"},
                {IDS_SEND_NOT_DEVICE, "not a device name: %1"},
                {IDS_SEND_NOT_ADDRESS, "not an address: %1"},
                {IDS_SEND_NOT_PORT, "not a port: %1"},
                {IDS_SEND_NOT_HOST, "not a host: %1"},
                {IDS_SEND_NOT_STELLARIUM, "not a Stellarium address (http://HOST:PORT): %1"},
                {IDS_SEND_NOT_TARGET, "not a target: %1 (indi://HOST:PORT/DEVICE, kstars or stellarium[=URL])"},
                {IDS_SEND_UNKNOWN_HOST, "%1: unknown host (%2)"},
                {IDS_SEND_NOTHING_ANSWERS, "%1: nothing answers"},
                {IDS_SEND_NO_ANSWER_IN_TIME, "%1: no answer in time"},
                {IDS_SEND_GPSD_HOLDS_NO_SITE, "gpsd only gives positions; it cannot hold a site"},
                {IDS_SEND_NO_MODULE, "nothing can be sent or read: the send module %1 cannot be loaded (%2)"},

                {IDS_SEND_NOT_SENT, "not sent: %1"},
                {IDS_SEND_NOT_A_NUMBER, "the position is not a number"},
                {IDS_SEND_BEYOND_POLES, "the latitude lies beyond the poles"},
                {IDS_SEND_LONGITUDE_RANGE, "the longitude lies outside -360..360 degrees"},
                {IDS_SEND_ELEVATION_RANGE, "the elevation lies outside -11000..9000 m"},
                {IDS_SEND_OFFSET_RANGE, "the UTC offset lies outside -14..+14 hours"},
                {IDS_SEND_NO_ELEVATION, "elevation not given"},

                {IDS_INDI_CANNOT_REACH, "cannot reach the INDI server at %1"},
                {IDS_INDI_CANNOT_CONNECT, "cannot connect to the INDI server at %1"},
                {IDS_INDI_CLOSED, "the INDI server closed the connection"},
                {IDS_INDI_NO_SUCH_DEVICE, "the INDI server has no device \"%1\" (devices: %2)"},
                {IDS_INDI_NONE, "none"},
                {IDS_INDI_CONNECTING_DEVICE, "connecting %1"},
                {IDS_INDI_DID_NOT_CONNECT, "\"%1\" did not connect%2"},
                {IDS_INDI_IT_SAID, " (it said: %1)"},
                {IDS_INDI_CONNECTING_SERVER, "connecting to the INDI server at %1"},
                {IDS_INDI_TIME_LIMIT, " (time limit reached)"},
                {IDS_INDI_ZERO_ZERO,
                 "not sent: INDI devices take latitude 0\u00b0 and longitude 0\u00b0 for \"no position\" and ignore it; "
                 "a site exactly there cannot be given to %1"},
                {IDS_INDI_NO_LOCATION, "%1 has no %2; it cannot hold a site"},
                {IDS_INDI_WRITING, "writing %1 to %2"},
                {IDS_INDI_CLOSED_WHILE_WRITING, "the INDI server closed the connection while %1 was written"},
                {IDS_INDI_NO_ANSWER, "%1 did not answer the write of %2 in time"},
                {IDS_INDI_REFUSED_POSITION, "%1 refused the position%2"},
                {IDS_INDI_IGNORED_POSITION, "%1 did not take the position: sent %2"},
                {IDS_INDI_TOOK_GPS_BACK, "%1 took the position of the GPS \"%2\" back"},
                {IDS_INDI_NOW_HOLDS, "%1 now holds %2 (%3)"},
                {IDS_INDI_FOLLOWS_GPS,
                 "%1 follows the GPS \"%2\" (ACTIVE_DEVICES.ACTIVE_GPS) and takes its position at each fix; clear "
                 "ACTIVE_GPS or disconnect the GPS to keep this site"},
                {IDS_INDI_IGNORED_OFFSET, "%1 did not take the UTC offset %2 (%3)"},
                {IDS_INDI_OFFSET_STANDARD, "%1 standard"},
                {IDS_INDI_OFFSET_DST, "%1 standard + %2 daylight-saving"},
                {IDS_INDI_NOW_HOLDS_TIME, "%1 now holds UTC %2, offset %3"},
                {IDS_INDI_NO_TIME, "%1 has no %2; its clock and UTC offset were left as they were"},
                {IDS_INDI_CONNECTED, "connected %1"},
                {IDS_INDI_WAITING_FIX, "waiting for a fix of %1"},
                {IDS_INDI_GIVES_NO_POSITION, "\"%1\" has no %2; it gives no position"},
                {IDS_INDI_NO_FIX, "\"%1\" has no fix (%2 is %3)"},
                {IDS_INDI_NO_FIX_TIME, "\"%1\" has no fix (%2 is %3, time limit reached)"},
                {IDS_INDI_IMPOSSIBLE, "\"%1\" reports an impossible position: %2"},
                {IDS_INDI_REPORTS, "%1 reports %2"},
                {IDS_INDI_PROBE_FOUND, "the INDI server at %1 has the device \"%2\" (%3)"},
                {IDS_INDI_PROBE_NOT_CONNECTED, "not connected; it is connected when a site is sent"},
                {IDS_INDI_PROBE_LOCATION_LATER, "connected, but it has no GEOGRAPHIC_COORD and cannot hold a site"},
                {IDS_INDI_PROBE_READY, "connected, with GEOGRAPHIC_COORD"},

                {IDS_GPSD_CONNECTING, "connecting to gpsd at %1"},
                {IDS_GPSD_CANNOT_REACH, "cannot reach gpsd at %1"},
                {IDS_GPSD_CANNOT_CONNECT, "cannot connect to gpsd at %1 (%2)"},
                {IDS_GPSD_WAITING, "waiting for a fix from gpsd"},
                {IDS_GPSD_CLOSED, "gpsd at %1 closed the connection before a fix"},
                {IDS_GPSD_NO_FIX, "no fix from gpsd at %1 within the time limit"},
                {IDS_GPSD_REPORTS, "gpsd reports %1%2"},
                {IDS_GPSD_2D, " (a 2D fix: no elevation, 0 m taken)"},

                {IDS_KSTARS_CONNECTING, "connecting to the session bus"},
                {IDS_KSTARS_NO_BUS, "no session bus to reach KStars on%1"},
                {IDS_KSTARS_NOT_RUNNING, "KStars is not running (no %1 on the session bus)"},
                {IDS_KSTARS_SETTING, "setting the location of KStars"},
                {IDS_KSTARS_SET_ERROR, "KStars did not take the location: %1 (%2)"},
                {IDS_KSTARS_SET_ODD, "KStars answered setGPSLocation with something other than yes or no"},
                {IDS_KSTARS_REFUSED, "KStars refused the location (setGPSLocation answered false)"},
                {IDS_KSTARS_READING, "reading the location of KStars back"},
                {IDS_KSTARS_NO_LOCATION, "KStars took the location but did not say what it holds (location() failed)"},
                {IDS_KSTARS_BAD_LOCATION, "KStars took the location but its location() answer is not a location"},
                {IDS_KSTARS_POSITION_IGNORED, "KStars did not take the position"},
                {IDS_KSTARS_OFFSET_IGNORED, "KStars did not take the standard UTC offset %1"},
                {IDS_KSTARS_NOW_HOLDS, "KStars now holds %1"},
                {IDS_KSTARS_STANDARD_OFFSET, ", standard offset %1"},
                {IDS_KSTARS_OFFSET_NOW, ", offset now %1"},
                {IDS_KSTARS_HOLDS, "KStars answers; it holds %1"},

                {IDS_STELLARIUM_NOT_ADDRESS, "not a Stellarium address: %1"},
                {IDS_STELLARIUM_SETTING, "setting the location of Stellarium at %1"},
                {IDS_STELLARIUM_CANNOT_REACH, "cannot reach Stellarium's remote control at %1: %2"},
                {IDS_STELLARIUM_HTTP, "Stellarium answered HTTP %1 to the location%2"},
                {IDS_STELLARIUM_PASSWORD, " (its remote control asks for a password)"},
                {IDS_STELLARIUM_READING, "reading the location of Stellarium back"},
                {IDS_STELLARIUM_NO_STATUS, "Stellarium took the location but its status does not say where it is%1"},
                {IDS_STELLARIUM_IGNORED, "Stellarium did not take the location"},
                {IDS_STELLARIUM_NOW_HOLDS, "Stellarium now holds %1%2"},
                {IDS_STELLARIUM_TOO_LARGE, "the answer is far too large"},
                {IDS_STELLARIUM_HOLDS, "Stellarium answers; it holds %1%2"},
            });
    });
}

// Works in one pass over the template: inserted arguments go to out and are not scanned again.
// This matters because arguments can come from a peer; an error text of KStars that contains "%2"
// is shown as it is and does not pull in the next argument. An argument may itself be the result
// of another Say(), as in Holds(), since it is finished before the outer call begins.
std::string Say(unsigned id, std::initializer_list<std::string> args)
{
    // Has to come before the lookup, which on the first message would otherwise run before these
    // tables are there.
    RegisterSendStrings();
    const std::string text = platform::LoadString(id, kStringModule);
    std::string out;
    // The 64 bytes are only room to save reallocations; longer arguments, such as a module path
    // with the loader's reason, make the string grow.
    out.reserve(text.size() + 64);
    // The scan goes byte by byte, which also suits Japanese text in UTF-8: the bytes of its
    // multi-byte characters are all 0x80 or above, so none can be mistaken for a percent sign or a
    // digit.
    for (size_t i = 0; i < text.size(); ++i) {
        // The length is tested before the next byte is compared, so a percent sign at the very end
        // is copied as plain text. One digit is read: "%12" means argument 1 followed by the
        // character 2. "%0" is no placeholder and is copied too. There is no escape: "%%1" gives a
        // percent sign and then argument 1.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // Placeholders count from 1 and arguments from 0: %1 gives 0 and %3 gives 2. The test
            // above keeps the digit at 1 or more, so the difference cannot go negative and wrap in
            // size_t.
            const size_t n = size_t(text[i + 1] - '1');
            // A placeholder without an argument vanishes silently: IDS_KSTARS_SET_ERROR with the
            // single argument "denied" would end in "denied ()". Surplus arguments are ignored in
            // the same way, so a wrong count shows only in the text. An initializer_list has no
            // index operator, hence begin() + n.
            if (n < args.size()) out += *(args.begin() + n);
            // Moves onto the digit, and the loop's own ++i then moves past it. In "%1: nothing
            // answers" the next byte read is the colon. Without this step the digit would be
            // copied behind the argument.
            ++i;
            continue;
        }
        // Reached by ordinary text and by a percent sign that starts no placeholder.
        out += text[i];
    }
    return out;
}

} // namespace sitesend
