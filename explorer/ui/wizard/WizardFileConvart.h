// The import and export wizard: four steps that collect the base entry, the
// converter, the foreign file and (for an import) the new folder's name, and
// a last step that shows the run with its progress and a stop button.
//
// Controls carry object names (their resource numbers' names) for tests and
// show the string of their number as tooltip.
#pragma once

#include <QWizard>
#include <QWizardPage>

#include <string>

class CFileConvartManager;
class CMarivaneDoc;
class QButtonGroup;
class QLabel;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class CWizardFileConvart : public QWizard {
    Q_OBJECT
public:
    enum Base { kBaseStandard = 0, kBaseFavorite = 1, kBaseSelected = 2 };

    CWizardFileConvart(int import, CMarivaneDoc* doc, CFileConvartManager* manager, QWidget* parent = nullptr);

    int m_iImport;
    CMarivaneDoc* m_pDoc;
    CFileConvartManager* m_pManager;
    int m_iBase = kBaseStandard;
    int m_iConverter = -1;
    std::string m_strPath;       // UTF-8
    QString m_strFolderName;
    QString m_strTitleFormat;

    // The document item the run starts from, for the base chosen.
    int BaseItem() const;
    // While the run goes on, the wizard cannot be closed: Finish ("中断") and
    // cancel ask the run to stop.
    bool IsRunning() const;

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    void OnPageChanged(int id);
    QString m_strNextText;
};

class CWizardFileConvartPage1 : public QWizardPage {
    Q_OBJECT
public:
    explicit CWizardFileConvartPage1(CWizardFileConvart* sheet);
    bool validatePage() override;

private:
    CWizardFileConvart* m_pSheet;
    QButtonGroup* m_pGroup;
};

class CWizardFileConvartPage2 : public QWizardPage {
    Q_OBJECT
public:
    explicit CWizardFileConvartPage2(CWizardFileConvart* sheet);
    bool isComplete() const override;
    bool validatePage() override;

private:
    CWizardFileConvart* m_pSheet;
    QListWidget* m_pList;
};

class CWizardFileConvartPage3 : public QWizardPage {
    Q_OBJECT
public:
    explicit CWizardFileConvartPage3(CWizardFileConvart* sheet);
    void initializePage() override;
    bool isComplete() const override;
    bool validatePage() override;

private:
    void Browse();

    CWizardFileConvart* m_pSheet;
    QLineEdit* m_pFile;
    QLineEdit* m_pFolder;
    QCheckBox* m_pReplaceUnknown;
    bool m_bFolderNamed = false;
    QCheckBox* m_pZones;
};

class CWizardFileConvartPage4 : public QWizardPage {
    Q_OBJECT
public:
    explicit CWizardFileConvartPage4(CWizardFileConvart* sheet);
    void initializePage() override;
    bool isComplete() const override { return true; }
    bool IsFinished() const { return m_bFinished; }
    bool IsRunning() const { return m_bRunning; }

private:
    void Start();
    void OnProgress(int percent, const QString& text);
    void OnEnd(bool success);

    CWizardFileConvart* m_pSheet;
    QLabel* m_pText;
    QLabel* m_pStatus;
    QProgressBar* m_pProgress;
    QString m_strFinishText;
    bool m_bRunning = false;
    bool m_bFinished = false;
    bool m_bCursor = false;
};
