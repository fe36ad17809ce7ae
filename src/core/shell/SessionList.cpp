/*
 * Stores a long list of paths compactly and finds an entry by its path. Name bytes run together in
 * one array and folder bytes in another; an entry keeps only where its name starts and its
 * folder's number, so paths are joined again on request. AppendEntry does the storing for the
 * Append overloads. IndexOf builds a hash index on demand and catches up with entries appended
 * since. An empty list still holds one placeholder entry, which the first append replaces.
 */
#include "shell/SessionList.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <mutex>

namespace telva {

namespace {

// Look-ups come from the report writer and the screens, rarely at once: one lock for all lists.
std::mutex& IndexLock()
{
    static std::mutex lock;
    return lock;
}

// Marks a free slot, so this value can never serve as an entry index.
constexpr std::uint32_t EmptySlot = UINT32_MAX;

// The folder's hash seeds the name's hash. IndexOf relies on this when it adds entries using
// stored folder hashes: both calculations must stay identical or look-ups miss.
std::size_t PathHash(QByteArrayView folder, QByteArrayView name)
{
    return qHash(name, qHash(folder));
}

// A path's folder and name as the list splits them: at the last separator.
std::pair<QByteArrayView, QByteArrayView> SplitPath(QByteArrayView path)
{
    // The slash stays with the folder: "/a/b.txt" gives "/a/" and "b.txt". Without a slash,
    // lastIndexOf gives -1, so the folder is empty and the whole path is the name.
    const qsizetype slash = path.lastIndexOf('/');
    return {path.first(slash + 1), path.sliced(slash + 1)};
}

} // namespace

// Open addressing over entry indexes, at most half full.
struct SessionList::PathIndex {
    // The size is a power of two, so that a mask can wrap slot numbers.
    std::vector<std::uint32_t> Slots;
    // One hash for each stored folder, in the order of folderStarts_, so a shared folder is hashed
    // once rather than for each file.
    std::vector<std::size_t> FolderHashes;
    std::size_t Indexed = 0; // entries added so far
};

SessionList::SessionList()
{
    Clear();
}

SessionList::~SessionList() = default;

// The index is not copied; the new list builds its own at its first look-up.
SessionList::SessionList(const SessionList& other)
    : entries_(other.entries_), names_(other.names_), folders_(other.folders_), folderStarts_(other.folderStarts_)
{
}

SessionList& SessionList::operator=(const SessionList& other)
{
    if (this != &other) {
        entries_ = other.entries_;
        names_ = other.names_;
        folders_ = other.folders_;
        folderStarts_ = other.folderStarts_;
        index_.reset();
    }
    return *this;
}

SessionList::SessionList(SessionList&& other) noexcept
    : entries_(std::move(other.entries_)), names_(std::move(other.names_)), folders_(std::move(other.folders_)),
      folderStarts_(std::move(other.folderStarts_)), index_(std::move(other.index_))
{
    // Gives the moved-from list its placeholder entry and folder bounds back, without which even
    // IsEmpty would read past the end.
    other.Clear();
}

SessionList& SessionList::operator=(SessionList&& other) noexcept
{
    if (this != &other) {
        entries_ = std::move(other.entries_);
        names_ = std::move(other.names_);
        folders_ = std::move(other.folders_);
        folderStarts_ = std::move(other.folderStarts_);
        // The index stays valid after a move because it holds entry numbers, not addresses.
        index_ = std::move(other.index_);
        other.Clear();
    }
    return *this;
}

void SessionList::Clear()
{
    // Memory goes back too: the next scan may be of a smaller disc.
    entries_ = {Entry {}};
    names_ = {};
    folders_ = {};
    // Two equal bounds describe one empty folder, number 0, which the placeholder entry refers to.
    folderStarts_ = {0, 0};
    index_.reset();
}

bool SessionList::IsEmpty() const
{
    // The size alone cannot tell the placeholder from a real single entry, so its name and folder
    // must be empty too. Appending an empty path to an empty list therefore leaves it empty.
    return entries_.size() == 1 && names_.empty() && FolderOf(entries_.front()).isEmpty();
}

void SessionList::Append(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    const auto [folder, name] = SplitPath(bytes);
    AppendEntry(folder, name, 0, 0);
}

std::uint8_t SessionList::FlagsOf(const ListedStatus& status)
{
    // Known is set even when all the other fields are false, which keeps "read, nothing there"
    // apart from "not read".
    std::uint8_t flags = Known;
    flags |= status.Present ? Present : 0;
    flags |= status.Reached ? Reached : 0;
    flags |= status.Folder ? IsFolder : 0;
    flags |= status.Regular ? Regular : 0;
    return flags;
}

void SessionList::Append(QByteArrayView folder, QByteArrayView name, const ListedStatus& status)
{
    AppendEntry(folder, name, status.Size, FlagsOf(status));
}

void SessionList::Append(QByteArrayView folder, QByteArrayView name)
{
    AppendEntry(folder, name, 0, 0);
}

void SessionList::SetStatus(qsizetype index, const ListedStatus& status)
{
    // The index needs no update here, since it depends on paths alone.
    Entry& entry = entries_.at(static_cast<std::size_t>(index));
    entry.Size = status.Size;
    entry.Flags = FlagsOf(status);
}

void SessionList::AppendEntry(QByteArrayView folder, QByteArrayView name, qint64 size, std::uint8_t flags)
{
    if (IsEmpty()) {
        index_.reset();
        entries_.clear();
        folders_.clear();
        folderStarts_ = {0, 0};
    }
    // The walk lists a folder's files one after the other: the folder is shared with the entry
    // before whenever it is the same.
    const std::size_t last = folderStarts_.size() - 2;
    const QByteArrayView lastFolder(folders_.data() + folderStarts_[last],
                                    qsizetype(folderStarts_[last + 1] - folderStarts_[last]));
    // Only the latest folder is compared, so listing folders A, B, A stores A twice. Look-ups
    // still work because they compare bytes, not folder numbers.
    if (lastFolder != folder) {
        folders_.insert(folders_.end(), folder.begin(), folder.end());
        folderStarts_.push_back(folders_.size());
    }
    // This must come before the name bytes are added, as names_.size() is where they will start.
    // On an empty list, "/a/" with "b.txt" makes folderStarts_ {0, 0, 3} and an entry with
    // NameStart 0 and Folder 1; "c" from the same folder then gets NameStart 5.
    entries_.push_back({names_.size(), size, static_cast<std::uint32_t>(folderStarts_.size() - 2), flags});
    names_.insert(names_.end(), name.begin(), name.end());
}

QByteArrayView SessionList::FolderOf(const Entry& entry) const
{
    const std::size_t start = folderStarts_[entry.Folder];
    return {folders_.data() + start, qsizetype(folderStarts_[entry.Folder + 1] - start)};
}

QByteArrayView SessionList::NameOf(qsizetype index) const
{
    const auto at = static_cast<std::size_t>(index);
    const std::size_t start = entries_[at].NameStart;
    // The last entry has no successor, so its name runs to the end of names_. The index is not
    // checked here and must be in range.
    const std::size_t end = at + 1 < entries_.size() ? entries_[at + 1].NameStart : names_.size();
    return {names_.data() + start, qsizetype(end - start)};
}

QByteArray SessionList::BytesAt(qsizetype index) const
{
    // An index out of range throws here, before NameOf uses it unchecked.
    const QByteArrayView folder = FolderOf(entries_.at(static_cast<std::size_t>(index)));
    const QByteArrayView name = NameOf(index);
    QByteArray bytes(folder.size() + name.size(), Qt::Uninitialized);
    std::copy(folder.begin(), folder.end(), bytes.data());
    std::copy(name.begin(), name.end(), bytes.data() + folder.size());
    return bytes;
}

QString SessionList::At(qsizetype index) const
{
    const QByteArrayView folder = FolderOf(entries_.at(static_cast<std::size_t>(index)));
    const QByteArrayView name = NameOf(index);
    // Decoded whole: a sequence that is not valid text never spans the separator between them.
    QVarLengthArray<char, 1024> joined(folder.size() + name.size());
    std::copy(folder.begin(), folder.end(), joined.data());
    std::copy(name.begin(), name.end(), joined.data() + folder.size());
    return QString::fromUtf8(joined.constData(), joined.size());
}

std::optional<ListedStatus> SessionList::StatusAt(qsizetype index) const
{
    const Entry& entry = entries_.at(static_cast<std::size_t>(index));
    if ((entry.Flags & Known) == 0)
        return std::nullopt;
    return ListedStatus {entry.Size, (entry.Flags & Present) != 0, (entry.Flags & Reached) != 0,
                         (entry.Flags & IsFolder) != 0, (entry.Flags & Regular) != 0};
}

qsizetype SessionList::IndexOf(QByteArrayView path) const
{
    if (IsEmpty())
        return -1;
    // Look-ups change the index although the method is const, hence the lock. Appending does not
    // take it, so a list must not change while another thread searches it.
    const std::lock_guard guard(IndexLock());
    const std::size_t count = entries_.size();
    // Entries appended since the last look-up are added to the index, so that looking up while
    // the list grows (an archive being expanded) costs no more than one look-up each.
    if (index_ == nullptr || index_->Slots.size() < count * 2) {
        // A new index has Indexed at 0, so the loops below add every entry again. With 5 entries
        // it gets 32 slots, enough up to 16 entries; at 17 it is rebuilt with 128.
        index_ = std::make_unique<PathIndex>();
        std::size_t slots = 16;
        while (slots < count * 4)
            slots *= 2;
        index_->Slots.assign(slots, EmptySlot);
    }
    PathIndex& index = *index_;
    const std::size_t mask = index.Slots.size() - 1;
    // New folders are hashed first, because the entry loop reads their hashes by folder number.
    for (std::size_t folder = index.FolderHashes.size(); folder + 1 < folderStarts_.size(); ++folder)
        index.FolderHashes.push_back(qHash(QByteArrayView(
            folders_.data() + folderStarts_[folder], qsizetype(folderStarts_[folder + 1] - folderStarts_[folder]))));
    for (; index.Indexed < count; ++index.Indexed) {
        const std::size_t at = index.Indexed;
        std::size_t slot = qHash(NameOf(qsizetype(at)), index.FolderHashes[entries_[at].Folder]) & mask;
        // Steps past taken slots; a free one always turns up because at least half are empty. Of
        // two equal paths, the earlier entry sits first on this route, so a search returns the
        // lower index.
        while (index.Slots[slot] != EmptySlot)
            slot = (slot + 1) & mask;
        index.Slots[slot] = static_cast<std::uint32_t>(at);
    }
    const auto [folder, name] = SplitPath(path);
    // Entries are never removed from the index singly, so the first free slot proves the path
    // absent.
    for (std::size_t slot = PathHash(folder, name) & mask; index.Slots[slot] != EmptySlot; slot = (slot + 1) & mask) {
        const std::uint32_t at = index.Slots[slot];
        // Different paths can share a slot route, so the bytes decide. Folder and name are
        // compared separately: an entry whose parts were not split at the last slash would not be
        // found.
        if (NameOf(at) == name && FolderOf(entries_[at]) == folder)
            return at;
    }
    return -1;
}

QStringList SessionList::Entries() const
{
    QStringList entries;
    entries.reserve(EntryCount());
    // EntryCount rather than Count, so an empty list yields one empty text.
    for (qsizetype at = 0; at < EntryCount(); ++at)
        entries.append(At(at));
    return entries;
}

} // namespace telva
