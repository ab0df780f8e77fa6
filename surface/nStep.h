// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabBar;
struct gobRec;

// One page of the step wizard. The frame belongs to the wizard that added it; the form parents
// it. Width and height are the container's size for the page: the frame's size plus 2 when
// added, and for a sizeable page the size the user last gave it.
struct TstepPage {
    QWidget* frame = nullptr;
    bool sizeable = false;
    int32_t width = 0;
    int32_t height = 0;
    bool nextEnabled = false;
    std::string caption;
};

// The form every conversion that needs several answers runs in: one page at a time, numbered
// "Step n of m: caption", "<<< Previous step" and "Next step >>>" between them, "Finish" on the
// last page, and a preview step after it that shows the result with "Confirm save". It shows
// progress while the work runs and, when a help document is found, a "Help" tab beside
// "Process".
//
// `Tstep` decides nothing about the work: a wizard derives from it, adds its pages, calls `Run`
// and overrides `NextStep`, which each "Next step >>>" calls; there it checks the page, adds or
// enables pages, shows the next step, or runs the work between `BeginBusy` and `EndBusy` and
// closes the form with `CloseWith(mrOk)`.
class Tstep : public QDialog {
public:
    // With a help name, its document is looked for as the name plus ".lfn".
    explicit Tstep(QWidget* owner = nullptr, const std::string& helpName = {});
    ~Tstep() override;

    // A path without ":" is looked for in the program folder and then in its "help" folder;
    // when the file is there (or the path itself exists) it becomes the help document and the
    // tabs show. False when none is found.
    bool SetHelpDocument(const std::string& path);
    // Both answer the new page's number (1-based); the index of `InsertPage` counts records from
    // 0, so index 0 puts the page first. The frame is scaled, put into the container at (1, 1)
    // and hidden; pages from the index on move one place up.
    int AddPage(QWidget* frame, bool sizeable, const std::string& caption);
    int InsertPage(int index, QWidget* frame, const std::string& caption, bool sizeable);
    void SetNextEnabled(int page, bool flag);
    // Step n; a step beyond the last page is the preview step.
    void ShowStep(int n);
    // Shows step 1 and the form modally; answers the modal result.
    int Run();
    // Closes the form with the result, unless the user decides to stay (see `FormCloseQuery`).
    void CloseWith(int result);

    // The preview: ground window from the extent, drawing objects onto the preview bitmap, or
    // a finished bitmap stretched into it.
    void StartPreview(double xMin, double yMin, double xMax, double yMax);
    void DrawPreviewObject(const gobRec& object);
    void ShowPreviewBitmap(const QImage& bitmap);

    // Work in progress: the buttons give way to the progress bar.
    void BeginBusy();
    void SetProgress(double percent);
    void SetProgressOf(int64_t done, int64_t total);
    void EndBusy();

    // What the controls run.
    void PrevButtonClick();
    void NextButtonClick();
    void QuitButtonClick();
    // True when the form may close with the result: always for OK and Yes; otherwise, on the
    // last page or the preview step with "Next step >>>" enabled, only when the user confirms
    // "Abandon operation".
    bool FormCloseQuery(int result);
    void TabsChange(int tab);

    int CurrentStep() const { return m_current; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    const TstepPage& Page(int n) const { return m_pages.at(static_cast<size_t>(n - 1)); }
    const std::string& HelpDocument() const { return m_helpDocument; }
    // The target's file name shown on the preview step (set by the wizard).
    std::string TargetName;

    // The preview's ground window: left x, top y and metres per pixel.
    double PreviewLeft = 0;
    double PreviewTop = 0;
    double PreviewScale = 1;
    QImage PreviewBitmap;

    QTabBar* Tabs = nullptr;
    QLabel* StepLabel = nullptr;
    QFrame* Container = nullptr;
    QWidget* PreviewArea = nullptr;
    QWidget* Tray = nullptr;
    QLabel* EscapeLabel = nullptr;
    QPushButton* QuitButton = nullptr;
    QPushButton* PrevButton = nullptr;
    QPushButton* NextButton = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* HelpView = nullptr;

protected:
    // Overridden by each wizard; nothing here.
    virtual void NextStep() {}

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // `FormResize`: the tray at the bottom across the form, the container between the step
    // label and the tray, the preview bitmap at the preview area's size.
    void LayControls();
    int TopOffset() const { return m_helpDocument.empty() ? 0 : 25; }
    void SetSizeableBorder(bool sizeable);

    int m_current = 0;
    std::string m_helpDocument;
    std::vector<TstepPage> m_pages;
};
