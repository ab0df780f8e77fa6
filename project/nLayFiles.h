// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TFileList;

// The "Files" page of the layer set-up: the layer's title ("name") and its files ("files" with
// "file 1" ... "file N", names without folder, in the folder "directory"). Every change is
// written at once.
class TLayFiles : public QWidget {
public:
    explicit TLayFiles(QWidget* owner = nullptr);

    void SetProjectFile(const std::string& file) { m_file = file; }
    void LoadLayer(const std::string& section);

    void FileSelected();
    void TitleChange();
    // Offers the files of the layer's kind in its folder and adds the chosen ones.
    void AddButClick();
    // Adds the files named one a line in the list file after the layer's files, keeping only
    // their names, and deletes the list file.
    void AddListedFiles(const std::string& listFile);
    void DeleteButClick();

    const std::string& Extension() const { return m_extension; }
    const std::string& Folder() const { return m_folder; }

    // Called while the user types the title.
    std::function<void()> OnLayerChanged;

    QPushButton* AddBut = nullptr;
    QPushButton* DeleteBut = nullptr;
    QLabel* TitleLabel = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QLabel* KindLabel = nullptr;
    TFileList* FileList = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int FileCount() const;
    void PlaceFileList();

    std::string m_file;
    std::string m_section;
    std::string m_extension;
    std::string m_folder;
};
