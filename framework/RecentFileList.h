#pragma once
// The list of recently used files: at most a fixed number of full paths, the newest first, kept
// in the profile under one section as "File1", "File2", ... and shown in the File menu as
// "&1 name", "&2 name", ... in place of a placeholder item.
//
// Paths are made absolute and canonical (a symbolic link stands for the file it points to) and
// then compared exactly, since file names are case-sensitive here.

#include <QString>
#include <QStringList>
#include <vector>

class QSettings;

class CRecentFileList {
public:
    // size entries, stored under section with entry names made from entryFormat ("File%d"),
    // shown shortened to maxDisplayLength characters.
    CRecentFileList(int size, const QString& section, const QString& entryFormat,
                    int maxDisplayLength);

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    // The path at index (0 is the newest); empty for an unused position.
    const QString& operator[](int index) const { return m_arrNames[static_cast<size_t>(index)]; }
    bool IsEmpty() const { return m_arrNames.front().isEmpty(); }

    // Puts the file at the top: a listed path moves up, otherwise the oldest drops out.
    void Add(const QString& pathName);
    // Removes the entry at index; those below move up.
    void Remove(int index);

    void ReadList(QSettings& profile);
    // Replaces the section with one entry per non-empty position, named after the position.
    void WriteList(QSettings& profile) const;

    // The name shown for the entry at index: the file name when the file lies in currentDir,
    // otherwise the path shortened to the display length (see AbbreviatePath).
    QString GetDisplayName(int index, const QString& currentDir) const;
    // The File menu's texts, "&1 " + name with every "&" doubled, one per entry up to the
    // first unused position. Empty while the list is empty (the placeholder then stays, grayed).
    QStringList MenuTexts(const QString& currentDir) const;

private:
    std::vector<QString> m_arrNames;
    QString m_strSectionName;
    QString m_strEntryFormat;
    int m_nMaxDisplayLength;
};

// The absolute, canonical form of a path, as the list stores it. A path that does not exist
// (yet) is made absolute and cleaned only.
QString RecentFileFullPath(const QString& path);

// Shortens an absolute path to at most maxChars characters (code points, not bytes): the whole
// path when it fits; otherwise "/..." followed by the longest tail of whole folders and the file
// name that fits, as in "/.../mail/2026/memo.txt"; the file name alone when even "/.../name"
// does not fit.
QString AbbreviatePath(const QString& path, int maxChars);
