// A host's side of a conversion run for programs without a wizard
// (marivane-cli, tests, benchmarks): hands the converter its target and
// passes progress to a callback whose false answer cancels. It also takes the
// converter's messages as text and tells an export whether to append to the
// foreign file or replace it. The object is owned by the host; its reference
// count only tells whether the converter balanced what it took.
#pragma once

#include "components/converters/MarivaneFileConvart.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CFileConvartNotify : public IMarivaneFileConvartNotify {
public:
    // percent as the converter reports it (it may exceed 100) and the text
    // (Shift-JIS); false cancels.
    using ProgressFn = std::function<bool(int percent, const std::string& text)>;
    // A converter's message (UTF-8); error is false for mere notices.
    using MessageFn = std::function<void(const std::string& text, bool error)>;

    CFileConvartNotify(CLocationFile* file, long record, ProgressFn progress = {});
    ~CFileConvartNotify() override = default;

    mvcom::HRESULT QueryInterface(const char* iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    int Progress(int percent, const std::string& text) override;
    void GetTarget(CLocationFile** file, long* record) override;
    // IMarivaneFileConvartHost, answered through QueryInterface.
    void Message(const std::string& text, int error);
    int GetExportMode() const { return m_iExportMode; }

    // Characters Shift-JIS cannot hold become "?" (off by default: such a
    // name fails the import).
    void SetReplaceUnknown(bool replace) { m_bReplaceUnknown = replace; }
    bool GetReplaceUnknown() const { return m_bReplaceUnknown; }
    // convart::kExportAppend (the default) or convart::kExportReplace.
    void SetExportMode(int mode) { m_iExportMode = mode; }
    // Without a handler a message is shown in a box (platform::MessageBox,
    // standard error in a program without a window); it is kept either way.
    void SetMessageHandler(MessageFn handler) { m_Message = std::move(handler); }
    // Every message of the runs so far, in order (UTF-8).
    const std::vector<std::string>& Messages() const { return m_Messages; }

    // References taken and not yet released (0 when the converter balanced them).
    int Outstanding() const { return m_iRefs.load(); }
    long long ProgressCalls() const { return m_llCalls; }
    int TargetCalls() const { return m_iTargetCalls; }

private:
    // The second interface lives in a member that shares the owner's count.
    class Host : public IMarivaneFileConvartHost {
    public:
        explicit Host(CFileConvartNotify& owner) : m_Owner(owner) {}
        mvcom::HRESULT QueryInterface(const char* iid, void** object) override
        {
            return m_Owner.QueryInterface(iid, object);
        }
        uint32_t AddRef() override { return m_Owner.AddRef(); }
        uint32_t Release() override { return m_Owner.Release(); }
        void Message(const std::string& text, int error) override { m_Owner.Message(text, error); }
        int GetExportMode() override { return m_Owner.GetExportMode(); }

    private:
        CFileConvartNotify& m_Owner;
    };

    class Options : public IMarivaneFileConvartOptions {
    public:
        explicit Options(CFileConvartNotify& owner) : m_Owner(owner) {}
        mvcom::HRESULT QueryInterface(const char* iid, void** object) override
        {
            return m_Owner.QueryInterface(iid, object);
        }
        uint32_t AddRef() override { return m_Owner.AddRef(); }
        uint32_t Release() override { return m_Owner.Release(); }
        int GetReplaceUnknown() override { return m_Owner.GetReplaceUnknown() ? 1 : 0; }

    private:
        CFileConvartNotify& m_Owner;
    };

    Host m_Host{*this};
    Options m_Options{*this};
    bool m_bReplaceUnknown = false;
    CLocationFile* m_pFile;
    long m_lRecord;
    ProgressFn m_Progress;
    MessageFn m_Message;
    std::vector<std::string> m_Messages;
    int m_iExportMode = convart::kExportAppend;
    std::atomic<int> m_iRefs{0};
    long long m_llCalls = 0;
    int m_iTargetCalls = 0;
};
