#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace telva {

// What the walk read of a listed file, kept so that reports and screens never ask the file
// system again. Sizes follow a link, as the size texts always have.
struct ListedStatus {
    qint64 Size = 0; // of the file, or of a link's target
    bool Present = false; // an entry of that name is there, a dangling link included
    bool Reached = false; // the file, or a link's target, is there
    bool Folder = false; // what a link leads to is a folder
    bool Regular = false; // a plain file, not a link, device, pipe or socket
};

// An ordered list that always holds at least one entry; a first entry that is empty
// means the list is empty. Appending fills that first entry, then adds at the end.
// A disc lists a million files: each path is kept once, as the bytes it has on disk (UTF-8,
// or whatever bytes a name that is not valid text has), its folder shared with the files
// listed from it before, and made into text only when it is shown.
class SessionList {
public:
    SessionList();
    ~SessionList();
    SessionList(const SessionList& other);
    SessionList& operator=(const SessionList& other);
    SessionList(SessionList&& other) noexcept;
    SessionList& operator=(SessionList&& other) noexcept;

    void Clear();
    // A path whose status is not known: the size helpers read it from the file system.
    void Append(const QString& path);
    // A file the walk listed: folder (with its trailing separator) and name as bytes on disk.
    void Append(QByteArrayView folder, QByteArrayView name, const ListedStatus& status);
    // The same before its status is read; SetStatus gives it later.
    void Append(QByteArrayView folder, QByteArrayView name);
    void SetStatus(qsizetype index, const ListedStatus& status);
    [[nodiscard]] bool IsEmpty() const;
    // Number of files held: 0 for an empty list.
    [[nodiscard]] qsizetype Count() const { return IsEmpty() ? 0 : EntryCount(); }
    // Number of entries as stored, never less than 1.
    [[nodiscard]] qsizetype EntryCount() const { return static_cast<qsizetype>(entries_.size()); }
    // The path as shown: bytes that are not valid text become replacement characters.
    [[nodiscard]] QString At(qsizetype index) const;
    // The path's bytes as listed: the exact bytes on disk for a file the walk listed.
    [[nodiscard]] QByteArray BytesAt(qsizetype index) const;
    // The same bytes in the two parts the list keeps them in, valid until the list changes:
    // the folder with its trailing separator, then the name.
    [[nodiscard]] QByteArrayView FolderBytesAt(qsizetype index) const
    {
        return FolderOf(entries_.at(static_cast<std::size_t>(index)));
    }
    [[nodiscard]] QByteArrayView NameBytesAt(qsizetype index) const { return NameOf(index); }
    // What the walk read of the entry; nothing for a path appended as text alone.
    [[nodiscard]] std::optional<ListedStatus> StatusAt(qsizetype index) const;
    // The index of the entry whose bytes are `path`, or -1.
    [[nodiscard]] qsizetype IndexOf(QByteArrayView path) const;
    // Every entry as text, the empty first entry of an empty list included.
    [[nodiscard]] QStringList Entries() const;

    // Iterates over every entry as At() gives it, the empty first entry of an empty list included.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;
        Iterator(const SessionList* list, qsizetype index) : list_(list), index_(index) { }
        QString operator*() const { return list_->At(index_); }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

    private:
        const SessionList* list_;
        qsizetype index_;
    };
    [[nodiscard]] Iterator begin() const { return {this, 0}; }
    [[nodiscard]] Iterator end() const { return {this, EntryCount()}; }

private:
    enum Flag : std::uint8_t { Known = 1, Present = 2, Reached = 4, IsFolder = 8, Regular = 16 };
    struct Entry {
        std::size_t NameStart = 0; // into names_; the name ends where the next entry's starts
        qint64 Size = 0;
        std::uint32_t Folder = 0; // into folderStarts_
        std::uint8_t Flags = 0;
    };
    struct PathIndex;

    static std::uint8_t FlagsOf(const ListedStatus& status);
    [[nodiscard]] QByteArrayView FolderOf(const Entry& entry) const;
    [[nodiscard]] QByteArrayView NameOf(qsizetype index) const;
    void AppendEntry(QByteArrayView folder, QByteArrayView name, qint64 size, std::uint8_t flags);

    std::vector<Entry> entries_;
    std::vector<char> names_;
    std::vector<char> folders_;
    std::vector<std::size_t> folderStarts_; // one more than there are folders: the end of the last
    // Built on the first look-up by path, dropped by the next change.
    mutable std::unique_ptr<PathIndex> index_;
};

} // namespace telva
