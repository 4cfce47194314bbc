// The settings sheet: the general page (the site files opened by default),
// the map page (layers, markers, labels, colours and fonts), the contour
// page (the contour display, its colours and the elevation tiles installed
// block by block) and the page of the programs sites are sent to. The pages edit the active document's settings object; the
// map pages' changes reach the map through the redraw notice.
#pragma once

#include "explorer/ui/settings/ElevationTileStore.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class CColorButtonCtrl;
class CMarivaneDoc;
class CPropertySheetSetting;
class CPropertyPageSendTargets;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// What every page shares: the sheet and the modified mark.
class CPropertyPageExt : public QWidget {
    Q_OBJECT
public:
    CPropertyPageExt(CPropertySheetSetting* sheet, CMarivaneDoc* doc);
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified = true);
    virtual void OnApply() = 0;

Q_SIGNALS:
    void modifiedChanged();

protected:
    // Runs a modal step (a dialog of its own) with the sheet hidden.
    void WithSheetHidden(const std::function<void()>& step);

    CPropertySheetSetting* m_sheet;
    CMarivaneDoc* m_doc;
    bool m_bModified = false;
};

class CPropertyPageSetting1 : public CPropertyPageExt {
    Q_OBJECT
public:
    CPropertyPageSetting1(CPropertySheetSetting* sheet, CMarivaneDoc* doc);
    QLineEdit* StandardField() const { return m_fields[0]; }
    QLineEdit* FavoriteField() const { return m_fields[1]; }
    // The browse button of field 0 (standard) or 1 (favourites).
    void Browse(int field);
    // The path the open dialog starts from for a field.
    std::string ProposedPath(int field) const;
    void OnApply() override;

private:
    std::array<QLineEdit*, 2> m_fields{};
};

class CPropertyPageSetting3 : public CPropertyPageExt {
    Q_OBJECT
public:
    CPropertyPageSetting3(CPropertySheetSetting* sheet, CMarivaneDoc* doc);
    void OnApply() override;
    // A control by its id (IDC_MAP_*): check boxes, radio buttons, combo boxes, colour buttons.
    QWidget* Control(unsigned id) const;
    // Opens the colour dialog (kind) or the font dialog (kind) as the buttons do.
    void OpenColorDialog(int kind);
    void OpenFontDialog(int kind);
    // Faces of the colour buttons from the settings.
    void UpdateFaces();

private:
    QCheckBox* AddCheck(unsigned id, bool pushLike, bool checked);
    CColorButtonCtrl* AddColor(unsigned id, const QString& text);
    std::map<unsigned, QWidget*> m_controls;
};

// The block map of the contour page: 36 blocks, brighter where installed.
class CBlockMapWnd : public QWidget {
    Q_OBJECT
public:
    explicit CBlockMapWnd(QWidget* parent);
    void SetInstalled(const std::array<bool, tilestore::kBlocks>& installed);
    const std::array<bool, tilestore::kBlocks>& Installed() const { return m_installed; }
    QSize sizeHint() const override { return QSize(309, 180); }

Q_SIGNALS:
    void blockClicked(int block);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::array<bool, tilestore::kBlocks> m_installed{};
};

class CPropertyPageSetting4 : public CPropertyPageExt {
    Q_OBJECT
public:
    CPropertyPageSetting4(CPropertySheetSetting* sheet, CMarivaneDoc* doc);
    void OnApply() override;
    QCheckBox* ContourSwitch() const { return m_contour; }
    QLineEdit* FolderField() const { return m_folder; }
    CBlockMapWnd* BlockMap() const { return m_blocks; }
    CColorButtonCtrl* ColorButton(int stop) const { return m_colors[size_t(stop)]; }
    // A click on a block: deletes an installed block, installs another.
    void ClickBlock(int block);
    // "Browse": chooses the install folder.
    void BrowseFolder();
    void UpdateFaces();
    void RefreshBlocks();

private:
    // The folder to copy a block from: the data disc, the set-up's tiles, or a folder the user picks.
    bool FindSource(int block, std::string& source);
    void GoUpFromSite();

    QCheckBox* m_contour;
    std::array<CColorButtonCtrl*, 9> m_colors{};
    CBlockMapWnd* m_blocks;
    QLineEdit* m_folder;
};

class CPropertySheetSetting : public QDialog {
    Q_OBJECT
public:
    CPropertySheetSetting(int firstPage, CMarivaneDoc* doc, QWidget* parent = nullptr);

    CPropertyPageSetting1* GeneralPage() const { return m_general; }
    CPropertyPageSetting3* MapPage() const { return m_map; }
    CPropertyPageSetting4* ContourPage() const { return m_contour; }
    CPropertyPageSendTargets* SendPage() const { return m_send; }
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* ApplyButton() const { return m_apply; }
    // Applies every page and clears their marks.
    void Apply();
    // OK: applies every page, then closes.
    void accept() override;

    // Hooks of the windows around the sheet; tests replace them.
    // Stops the map's drawing and closes the elevation tiles.
    std::function<void()> m_releaseTiles;
    // A folder chooser: caption, start folder -> chosen folder, empty when cancelled.
    std::function<std::string(const QString& caption, const std::string& start)> m_chooseFolder;
    // The copy's progress; none: a progress dialog with a cancel button.
    tilestore::Progress m_progress;
    // The folder of the tiles built by the set-up (a copy source).
    std::string m_setupTiles;

private:
    void UpdateApply();

    QTabWidget* m_tabs;
    CPropertyPageSetting1* m_general;
    CPropertyPageSetting3* m_map;
    CPropertyPageSetting4* m_contour;
    CPropertyPageSendTargets* m_send;
    QPushButton* m_apply;
};
