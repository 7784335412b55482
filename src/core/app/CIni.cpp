/*
 * Keeps an in-memory IniDocument for reads and a list of changes not yet saved. Each write applies
 * its change to the document, records it, and saves at once unless a batch is open. Save takes an
 * exclusive flock on "<path>.lock", re-reads the file from disk, replays the pending changes onto
 * it and writes the result atomically, adopting it as the in-memory document only on success. Load
 * re-reads the file and replays the changes still pending, so unsaved writes survive a reload.
 */
#include "core/app/CIni.h"

#include "core/app/AppFolders.h"
#include "core/base/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrn {

namespace {

// Serialises the read-merge-write of a save between processes.
class FileLock {
public:
    // Creates the lock file with mode 0600 and blocks until the exclusive lock is held, retrying
    // when a signal interrupts flock; if open fails, the save goes on without a lock.
    explicit FileLock(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    // Closing the descriptor releases the flock, so the lock lasts as long as this object, in Save
    // through the atomic write.
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
private:
    int m_fd;
};

IniDocument readDocument(const std::string& path, std::vector<std::string>& warnings)
{
    std::string text;
    // A missing or unreadable file gives an empty document.
    if (!readWholeFile(path, text))
        return {};
    return IniDocument::Parse(text, warnings);
}

} // namespace

CIni::CIni(std::string path) : m_path(std::move(path)) {}

std::vector<std::string> CIni::Load()
{
    std::vector<std::string> warnings;
    m_doc = readDocument(m_path, warnings);
    for (const auto& change : m_pending)
        apply(m_doc, change);
    // Each warning is prefixed with the file path for the caller.
    for (auto& w : warnings)
        w = m_path + ", " + w;
    return warnings;
}

std::int32_t CIni::ReadInt(const std::string& section, const std::string& key, std::int32_t def) const
{
    const sIniValue* v = m_doc.Find(section, key);
    // A value of another kind returns def: a key stored as a string and read with ReadInt gives
    // def.
    return v && v->kind == IniKind::Int ? v->number : def;
}

std::string CIni::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    const sIniValue* v = m_doc.Find(section, key);
    return v && v->kind == IniKind::String ? v->text : def;
}

std::optional<std::vector<std::uint8_t>> CIni::ReadBinary(const std::string& section, const std::string& key) const
{
    const sIniValue* v = m_doc.Find(section, key);
    if (v && v->kind == IniKind::Binary)
        return v->bytes;
    return std::nullopt;
}

std::string CIni::WriteInt(const std::string& section, const std::string& key, std::int32_t value)
{
    return record({Change::Kind::Set, section, key, sIniValue::Int(value)});
}

std::string CIni::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    return record({Change::Kind::Set, section, key, sIniValue::String(value)});
}

std::string CIni::WriteBinary(const std::string& section, const std::string& key, const std::vector<std::uint8_t>& value)
{
    return record({Change::Kind::Set, section, key, sIniValue::Binary(value)});
}

std::string CIni::DeleteValue(const std::string& section, const std::string& key)
{
    return record({Change::Kind::Remove, section, key, {}});
}

std::string CIni::ClearSection(const std::string& section)
{
    return record({Change::Kind::Clear, section, {}, {}});
}

std::vector<std::string> CIni::ListKeys(const std::string& section) const
{
    return m_doc.Keys(section);
}

std::string CIni::record(Change change)
{
    // Applied to m_doc first, so reads see the new value at once even when the save then fails.
    apply(m_doc, change);
    m_pending.push_back(std::move(change));
    return m_batchDepth > 0 ? std::string() : Save();
}

void CIni::apply(IniDocument& doc, const Change& change)
{
    switch (change.kind) {
    case Change::Kind::Set: doc.Set(change.section, change.key, change.value); break;
    case Change::Kind::Remove: doc.Remove(change.section, change.key); break;
    case Change::Kind::Clear: doc.ClearSection(change.section); break;
    }
}

std::string CIni::Save()
{
    // With nothing pending no folder is created, no lock taken and no file written.
    if (m_pending.empty())
        return {};
    const std::string folder = ParentFolder(m_path);
    if (!CreateFolderTree(folder, 0700))
        return "cannot create the folder " + folder + ": " + std::strerror(errno);
    FileLock lock(m_path + ".lock");
    std::vector<std::string> ignored;
    // Re-read under the lock so changes another process saved meanwhile are kept; this reread's
    // warnings are dropped.
    IniDocument merged = readDocument(m_path, ignored);
    for (const auto& change : m_pending)
        apply(merged, change);
    AtomicWriteOptions options;
    options.mode = 0600;
    std::string error = writeFileAtomically(m_path, merged.Format(), options);
    if (!error.empty())
        return error;
    // Settings may hold passwords: the file stays private even when it was created otherwise.
    ::chmod(m_path.c_str(), 0600);
    // Pending changes are cleared only after a successful write; on failure they stay and are
    // replayed by the next save.
    m_pending.clear();
    m_doc = std::move(merged);
    return {};
}

CIni::Batch::~Batch()
{
    // After Finish m_ini is null, so no second save runs; a save started here has its error
    // discarded.
    if (m_ini && --m_ini->m_batchDepth == 0)
        m_ini->Save();
}

std::string CIni::Batch::Finish()
{
    CIni* ini = m_ini;
    m_ini = nullptr;
    // With nested batches only the outermost one saves.
    if (--ini->m_batchDepth == 0)
        return ini->Save();
    return {};
}

} // namespace qrn
