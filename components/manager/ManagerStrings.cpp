/*
 * Holds the manager's start-failure texts in Japanese and English and looks them up by id,
 * registering the table on first use.
 */
#include "components/manager/ManagerStrings.h"

#include "platform/Strings.h"

#include <mutex>

namespace marvmng {
namespace {

const platform::TextPair kTexts[] = {
    {IDS_NO_SESSION_BUS, "セッションバスがありません", "no session bus"},
    {IDS_PROGRAM_NOT_FOUND, "marivane プログラムが見つかりません", "the marivane program was not found"},
    {IDS_COULD_NOT_RUN, "%1 を実行できませんでした", "could not run %1"},
    {IDS_ENDED_BEFORE_BUS, "%1 がセッションバスにつながる前に終了しました",
     "%1 ended before it reached the session bus"},
    {IDS_BUS_NOT_IN_TIME, "%1 が時間内にセッションバスにつながりませんでした",
     "%1 did not reach the session bus in time"},
    {IDS_BUS_NAME_TAKEN, "起動したエクスプローラーのバス名を、ほかのプログラムが持っています",
     "another program holds the bus name of the explorer that was started"},
};

} // namespace

void RegisterStrings()
{
    static std::once_flag once;
    // Threads that come here together wait until the one registration is complete.
    std::call_once(once, [] {
        platform::RegisterTextPairs(kModuleStrings, kTexts);
    });
}

// In English, IDS_COULD_NOT_RUN with the argument marivane gives "could not run marivane".
std::string Reason(unsigned id, std::initializer_list<std::string_view> arguments)
{
    RegisterStrings();
    return platform::LoadFormat(id, kModuleStrings, arguments);
}

} // namespace marvmng
