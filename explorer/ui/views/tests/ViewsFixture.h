// A started explorer core with both site files open, for the views' tests and
// benchmarks; every test gets its own settings, home and temporary folders.
#pragma once

#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"

#include <QApplication>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "explorer/core/testing/PrivateUser.h"

namespace viewstest {

using explorertest::Sjis;


// Filled as an aggregate by the tests, so the order of the fields is part of its use: a field put
// in the middle would shift the literals. For east, north and tdPlus, 0 means west, south and
// minus.
struct SiteSpec {
    std::string name1, name2;
    int east = 1;
    unsigned lonD = 0, lonM = 0, lonS = 0;
    int north = 1;
    unsigned latD = 0, latM = 0, latS = 0;
    int elevation = 0;
    int tdPlus = 1, tdH = 0, tdM = 0;
    int dst = 0;
    bool folder = false;
};

inline SiteSpec FolderSpec(const std::string& name)
{
    SiteSpec s;
    s.name1 = name;
    s.folder = true;
    return s;
}

class Sandbox {
public:
    explicit Sandbox(const std::string& tag) : user_(tag)
    {
        // Static because QApplication keeps referring to argc and argv for as long as it lives,
        // which is longer than this sandbox.
        static int argc = 1;
        static char name[] = "ui_views";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so later sandboxes share the first.
        if (!QApplication::instance()) new QApplication(argc, argv);
        root_ = user_.Root();
        app_ = std::make_unique<CMarivaneApp>();
        // Both hooks are emptied before InitInstance, which may already call them.
        app_->m_showMainWindow = [] {};
        app_->m_postExit = [] {};
        started_ = app_->InitInstance({QStringLiteral("marivane")});
    }
    ~Sandbox()
    {
        // ExitInstance needs the application whole, so it runs before the reset; user_ is declared
        // earlier and therefore outlives app_.
        if (app_) {
            app_->ExitInstance();
        }
        app_.reset();
    }
    bool Started() const { return started_ && Doc(); }
    CMarivaneDoc* Doc() const { return app_ ? app_->Document() : nullptr; }

    // Adds an entry as the last child of folder.
    int Add(int folder, const SiteSpec& s)
    {
        CMarivaneDoc* doc = Doc();
        const int item = doc->AddItem(s.folder ? 1 : 0, folder, -1, -1);
        // -1 tells the caller that either the table entry or the later UpdateItem failed.
        if (item < 0) return -1;
        CLocationData& d = doc->GetItem(item)->m_Data;
        d.m_strName1 = Sjis(s.name1);
        d.m_strName2 = Sjis(s.name2);
        // A folder keeps the position, time and rule values that AddItem gave it.
        if (!s.folder) {
            d.m_Position.Set(s.east, s.lonD, s.lonM, s.lonS, s.north, s.latD, s.latM, s.latS, s.elevation);
            d.m_iTimeDifferencePlus = s.tdPlus;
            d.m_iTimeDifferenceH = s.tdH;
            d.m_iTimeDifferenceM = s.tdM;
            d.m_iDstCode = s.dst;
        }
        return doc->UpdateItem(item) ? item : -1;
    }

private:
    explorertest::PrivateUser user_;
    std::filesystem::path root_;
    std::unique_ptr<CMarivaneApp> app_;
    bool started_ = false;
};

} // namespace viewstest
