/*
 * Loads the send module on first need and runs its blocking calls on Qt's thread pool. The Async
 * functions get the table on the calling thread, so the load itself blocks the caller; a failed
 * load comes back as a finished future that carries the reason. Otherwise a worker calls through
 * the table and puts the answer in the future. The mutex guards the table pointer and the test
 * path.
 */
#include "send/SendModule.h"

#include "platform/Paths.h"
#include "send/SendStrings.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace sitesend::sendmodule {
namespace {

std::mutex g_mutex;
const SendModuleTable* g_table = nullptr;
std::string g_testPath;

const SendModuleTable* Table(std::string* why)
{
    std::lock_guard lock(g_mutex);
    if (g_table) return g_table;
    // Path() is called with the mutex held, so it must not lock g_mutex itself.
    const std::string path = g_testPath.empty() ? Path() : g_testPath;
    // Never unloaded: the senders' threads and Qt's objects of its libraries
    // may outlive any one call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::string reason;
    if (!handle) {
        // dlerror() clears the message it returns, so it is called once and kept.
        const char* error = ::dlerror();
        reason = error ? error : "dlopen";
    } else {
        using Entry = const SendModuleTable* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, kSendModuleEntry));
        const SendModuleTable* table = entry ? entry() : nullptr;
        // abi is tested first: with another number the layout may differ, and the pointers after
        // it could not be read as these fields.
        if (!table || table->abi != kSendModuleAbi || !table->sendSite || !table->readPosition ||
            !table->probeTarget || !table->listIndiDevices) {
            reason = "the module does not fit this program";
            ::dlclose(handle);
        } else {
            g_table = table;
            return g_table;
        }
    }
    if (why) *why = Say(IDS_SEND_NO_MODULE, {path, reason});
    return nullptr;
}

// A call the module could not take: its result at once, with the reason.
template <typename Result>
QFuture<Result> Refused(const std::string& why)
{
    Result result;
    result.message = why;
    QPromise<Result> promise;
    promise.start();
    promise.addResult(std::move(result));
    // A QPromise destroyed unfinished cancels its future, so finish() has to come before it leaves
    // scope.
    promise.finish();
    return promise.future();
}

// The senders' progress texts as the promise's progress (a watcher hears of
// a progress text only when the value grows).
template <typename Result>
ProgressFn ProgressOf(QPromise<Result>& promise, int& step)
{
    // promise and step are held by reference; both live in the worker's call, so the function must
    // not be kept after the sender returns.
    return [&promise, &step](const std::string& text) {
        promise.setProgressValueAndText(++step, QString::fromStdString(text));
    };
}

} // namespace

std::string Path()
{
    namespace fs = std::filesystem;
    return (fs::path(platform::ExePath()).parent_path() / "lib" / "marivane" / "send" / "marivane-send.so").string();
}

void SetPathForTesting(std::string path)
{
    std::lock_guard lock(g_mutex);
    g_testPath = std::move(path);
}

bool Load(std::string* why) { return Table(why) != nullptr; }

bool IsLoaded()
{
    std::lock_guard lock(g_mutex);
    return g_table != nullptr;
}

QFuture<SendResult> SendSiteAsync(const Target& target, const SitePosition& site, const SendOptions& options)
{
    std::string why;
    const SendModuleTable* table = Table(&why);
    if (!table) return Refused<SendResult>(why);
    // Copies are captured because the caller's arguments may be gone before the worker starts.
    return QtConcurrent::run([table, target, site, options](QPromise<SendResult>& promise) {
        int step = 0;
        promise.addResult(table->sendSite(target, site, options, ProgressOf(promise, step)));
    });
}

QFuture<ReadResult> ReadPositionAsync(const Receiver& receiver, int timeoutMs)
{
    std::string why;
    const SendModuleTable* table = Table(&why);
    if (!table) return Refused<ReadResult>(why);
    return QtConcurrent::run([table, receiver, timeoutMs](QPromise<ReadResult>& promise) {
        int step = 0;
        promise.addResult(table->readPosition(receiver, timeoutMs, ProgressOf(promise, step)));
    });
}

QFuture<ProbeResult> ProbeTargetAsync(const Target& target, int timeoutMs)
{
    std::string why;
    const SendModuleTable* table = Table(&why);
    if (!table) return Refused<ProbeResult>(why);
    return QtConcurrent::run([table, target, timeoutMs] { return table->probeTarget(target, timeoutMs); });
}

} // namespace sitesend::sendmodule
