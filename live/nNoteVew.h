// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <string>

class QLabel;
class TRTFeditor;

// The viewer of a note's content: a bitmap or metafile note's picture drawn as large as the
// frame allows with its proportions kept, or for rich-text notes an editor filling the frame.
// A TIFF picture is first converted to "temptiff1.bmp" in the temporary-data folder, which the
// viewer deletes when it goes. A JPEG picture is drawn by the timer after loading and after each
// resize. A file that cannot be read shows nothing.
class TNoteVew : public QWidget {
public:
    explicit TNoteVew(QWidget* owner = nullptr);
    ~TNoteVew() override;

    // Loads the picture of a bitmap (2) or metafile (10) note; false when nothing could be shown.
    bool LoadPicture(const std::string& file, int noteType);
    // Switches to the rich-text editor holding the text: RTF as it stands, any other text as
    // plain text.
    void ShowRichText(const std::string& text);
    // The editor's text as RTF.
    std::string RichText() const;
    void Clear();

    const QImage& Picture() const { return m_picture; }
    // Where the picture is drawn inside a frame of the size: the largest rectangle of the
    // picture's proportions, centred.
    static QRect FittedBox(const QSize& picture, const QSize& frame);

    QLabel* Image1 = nullptr;
    TRTFeditor* RichEdit = nullptr;
    QTimer Timer1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Timer1Timer();
    void Draw();

    QImage m_picture;
    bool m_jpeg = false;
    bool m_smooth = true;
    std::string m_convertedTiff;
};
