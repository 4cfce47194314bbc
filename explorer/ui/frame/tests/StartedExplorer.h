// For the window's tests: the explorer started as the user starts it, in a
// private user's sandbox, with a QApplication and the program's texts.
#pragma once

#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTable.h"

#include <QApplication>
#include <QClipboard>

#include <memory>
#include <string>

namespace explorertest {

class StartedExplorer {
public:
    explicit StartedExplorer(const std::string& tag)
    {
        static int argc = 1;
        static char name[] = "marivane-test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        user_ = std::make_unique<PrivateUser>(tag);
        QGuiApplication::clipboard()->clear();
        RegisterFrameStrings();
        if (!InstallProgramIdentity()) return;
        app_ = std::make_unique<CMarivaneApp>();
        app_->m_postExit = [] {};
        if (!app_->InitInstance({QStringLiteral("marivane")})) app_.reset();
    }
    ~StartedExplorer()
    {
        if (app_) {
            app_->OnCloseMainWindow();
            app_->ExitInstance();
        }
        QGuiApplication::clipboard()->clear();
    }
    StartedExplorer(const StartedExplorer&) = delete;
    StartedExplorer& operator=(const StartedExplorer&) = delete;

    // False when the program's texts or its start failed.
    bool Started() const { return app_ != nullptr; }
    CMarivaneApp* App() const { return app_.get(); }
    CMarivaneDoc* Doc() const { return app_ ? app_->Document() : nullptr; }
    const std::filesystem::path& Root() const { return user_->Root(); }

private:
    std::unique_ptr<PrivateUser> user_;
    std::unique_ptr<CMarivaneApp> app_;
};

} // namespace explorertest
