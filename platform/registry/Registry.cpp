// File-backed registry: cached reads with a cheap change check, locked
// atomic writes (lock file, re-read, temporary file, fsync, rename).
#include "platform/registry/Registry.h"

#include "platform/files/AtomicFile.h"
#include "platform/registry/RegKeyPath.h"
#include "platform/registry/RegUnicode.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace fs = std::filesystem;

namespace {

// Error text that deleteValue and deleteKey set when the target is absent.
const char kNotFound[] = "Sub key or named value not found";

// Records a file's identity and change marks. Inode and device catch a file replaced by rename,
// while size and both times catch edits in place. A default stamp means no file, so a missing file
// compares equal to a missing file.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static FileStamp of(const struct stat& st) {
        return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::string errnoText(const std::string& what, const fs::path& path) {
    // Reads errno at call time, so it must run right after the failing call.
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// Owns a file descriptor and closes it when destroyed; copying is disabled so the descriptor is
// closed only once.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

// Reads a whole file. Returns false with errno set on failure; a missing
// file gives true with stamp.exists == false.
bool readFile(const fs::path& path, std::string& bytes, FileStamp& stamp) {
    bytes.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            // A missing file gives empty bytes and a default stamp.
            stamp = {};
            return true;
        }
        return false;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return false;
    // The stamp comes from the open descriptor, so it describes the same file the bytes are read
    // from.
    stamp = FileStamp::of(st);
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // Interrupted reads are retried.
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Names may be empty, which is the default value, but may not contain NUL, CR or LF.
bool validValueName(const std::wstring& name) {
    for (wchar_t c : name)
        if (c == L'\0' || c == L'\r' || c == L'\n') return false;
    return true;
}

// Writes go to the user hive only. A key in HKEY_LOCAL_MACHINE therefore yields nullopt, like an
// unparsable one, while a bare path counts as current user.
std::optional<std::wstring> keyPathOf(const std::wstring& key) {
    auto ref = parseKeyArgument(key);
    if (!ref || ref->hive != Hive::CurrentUser) return std::nullopt;
    return ref->path;
}

// One hive file with its parsed, cached content.
struct HiveFile {
    fs::path path;
    Hive hive = Hive::CurrentUser;
    // Stays false until the first refresh, so the first read always loads the file.
    bool loaded = false;
    FileStamp stamp;
    RegFileContent content;
    std::string error;  // why the file could not be read or parsed

    // The returned reference points into content or a static empty hive. It is read while the Impl
    // mutex is held and stays valid until content changes.
    const RegHiveData& data() const {
        static const RegHiveData empty;
        auto it = content.hives.find(hive);
        if (it != content.hives.end()) return it->second;
        // A machine hive file may have been written as a user export.
        if (hive == Hive::LocalMachine) {
            it = content.hives.find(Hive::CurrentUser);
            if (it != content.hives.end()) return it->second;
        }
        return empty;
    }

    // Loads from disk; false when the file cannot be read or is not valid.
    bool load(RegFileContent& out, FileStamp& outStamp, std::string& why) const {
        std::string bytes;
        if (!readFile(path, bytes, outStamp)) {
            why = errnoText("cannot read", path);
            return false;
        }
        out = {};
        // A missing or zero-byte file is a valid empty hive.
        if (!outStamp.exists || bytes.empty()) return true;
        RegParseError err;
        RegParseOptions options;
        // Hive files may not contain deletion lines.
        options.allowDeletions = false;
        auto parsed = parseRegText(bytes, &err, options);
        if (!parsed) {
            why = path.string() + ":" + std::to_string(err.line) + ": " + err.reason;
            return false;
        }
        out = std::move(*parsed);
        return true;
    }

    // Re-reads the file when it changed on disk since the last read.
    void refresh() {
        // An empty path means there is no file, for example when no machine file is configured;
        // that hive stays empty.
        if (path.empty()) {
            loaded = true;
            return;
        }
        struct stat st;
        FileStamp now;
        // If stat fails, now stays the default stamp. A file that was missing and still is then
        // counts as unchanged and is not reread.
        if (::stat(path.c_str(), &st) == 0) now = FileStamp::of(st);
        if (loaded && now == stamp) return;
        RegFileContent fresh;
        FileStamp freshStamp;
        std::string why;
        if (load(fresh, freshStamp, why)) {
            content = std::move(fresh);
            error.clear();
        } else {
            // An unreadable file reads as empty; writes refuse to replace it.
            content = {};
            error = why;
        }
        // The stamp is kept even after a failure, so an unchanged broken file is not parsed again
        // at every read.
        stamp = freshStamp;
        loaded = true;
    }
};

// How long a writer waits for another program's lock.
std::atomic<long long> g_lockTimeoutMs{10'000};
std::chrono::milliseconds lockTimeout() {
    return std::chrono::milliseconds(g_lockTimeoutMs.load());
}

std::mutex g_reportMutex;
std::function<void(const std::string&)> g_reporter;
std::set<std::string> g_reported;

// A broken registry file reads as empty: say so, once per file and fault
// for the whole process (not at every read).
void reportBrokenFile(const std::string& problem) {
    std::function<void(const std::string&)> reporter;
    {
        std::lock_guard<std::mutex> guard(g_reportMutex);
        // Each distinct problem text is reported once per process, until setProblemReporter clears
        // the set.
        if (!g_reported.insert(problem).second) return;
        // The reporter is copied and called outside the mutex, so a reporter that calls
        // setProblemReporter does not deadlock.
        reporter = g_reporter;
    }
    const std::string text = "registry file unreadable, its values are ignored: " + problem;
    if (reporter)
        reporter(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

void Registry::setLockTimeout(std::chrono::milliseconds timeout) {
    g_lockTimeoutMs = timeout.count();
}

void Registry::setProblemReporter(std::function<void(const std::string&)> reporter) {
    std::lock_guard<std::mutex> guard(g_reportMutex);
    g_reporter = std::move(reporter);
    // Clearing the set lets the new reporter hear about faults that were already reported.
    g_reported.clear();
}

struct Registry::Impl {
    // Every member is mutable because the const readers refresh the cached files.
    mutable std::mutex mutex;
    mutable HiveFile user;
    mutable HiveFile machine;
    mutable std::string lastError;

    void refreshAll() const {
        user.refresh();
        machine.refresh();
        // lastError takes only the user file's error, since writes go there; problems in either
        // file are still reported.
        if (!user.error.empty()) lastError = user.error;
        for (const HiveFile* file : {&user, &machine})
            if (!file->error.empty()) reportBrokenFile(file->error);
    }

    // Writes the user hive: lock, re-read, edit, temporary file, rename.
    // The file lock is taken before the in-process mutex: while another
    // program holds it, readers of this process go on reading.
    bool write(const std::function<bool(RegFileContent&)>& edit) {
        const fs::path& path = user.path;
        std::error_code ec;
        // Errors are ignored here; a missing directory then shows up when the lock file fails to
        // open.
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

        fs::path lockPath = path;
        lockPath += ".lock";
        Fd lockFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (lockFd.get() < 0) {
            setError(errnoText("cannot open lock file", lockPath));
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + lockTimeout();
        // Polls a non-blocking exclusive flock until the deadline, sleeping 1, 2, 4, 8 and 16 ms
        // and then 20 ms between tries.
        for (int attempt = 0; ::flock(lockFd.get(), LOCK_EX | LOCK_NB) != 0; ++attempt) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                // setError takes the mutex, which is not yet held at this point; calling it after
                // the guard below would deadlock.
                setError(errnoText("cannot lock", lockPath));
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                setError("the registry " + path.string() + " stays locked by another program (" + lockPath.string() +
                         "); nothing was written");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 5 ? 1 << attempt : 20));
        }
        std::lock_guard<std::mutex> guard(mutex);
        // The lock is released when lockFd closes.

        RegFileContent content;
        FileStamp stamp;
        std::string why;
        // Reads the file again under the lock rather than using the cache, so changes that other
        // processes wrote since the last refresh are kept. A file that fails to load is not
        // replaced.
        if (!user.load(content, stamp, why)) {
            lastError = why + " (the registry file is left as it is)";
            return false;
        }
        auto dropEmptyHives = [](RegFileContent& c) {
            for (auto it = c.hives.begin(); it != c.hives.end();)
                it = it->second.keys.empty() ? c.hives.erase(it) : std::next(it);
        };
        // Empty hive sections are dropped on both sides. An edit that only creates an empty hive
        // entry, as writeUser's operator[] does, then counts as no change.
        dropEmptyHives(content);
        RegFileContent before = content;
        // An edit that returns false writes nothing and leaves the cache as it was.
        if (!edit(content)) return false;
        dropEmptyHives(content);
        // Unchanged content skips the write but still updates the cache from what was just read.
        if (content.hives == before.hives) {
            user.content = std::move(content);
            user.stamp = stamp;
            user.loaded = true;
            user.error.clear();
            return true;
        }
        const std::string text = formatRegFile(content);

        // The platform's atomic writer; it also removes the temporaries of
        // writers that died.
        try {
            AtomicFile temp(path, 0600);
            temp.write(text);
            // Test hook: lets a test kill the writer between the temporary
            // file and the rename.
            if (const char* pause = std::getenv("ATLAS_REGISTRY_TEST_PAUSE_BEFORE_RENAME_MS"))
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
            temp.commit();
        } catch (const FileWriteError& e) {
            lastError = e.what();
            return false;
        }

        struct stat st;
        // The new file's stamp is recorded so that the next refresh does not reread this process's
        // own write.
        user.stamp = ::stat(path.c_str(), &st) == 0 ? FileStamp::of(st) : FileStamp{};
        user.content = std::move(content);
        user.loaded = true;
        user.error.clear();
        return true;
    }

    bool writeUser(const std::function<bool(RegHiveData&)>& edit) {
        // operator[] creates the user hive entry if it is missing; write drops it again if it
        // stays empty.
        return write([&](RegFileContent& content) { return edit(content.hives[Hive::CurrentUser]); });
    }

    // Takes the mutex, so it must not be called while the mutex is held.
    void setError(std::string text) {
        std::lock_guard<std::mutex> guard(mutex);
        lastError = std::move(text);
    }
};

Registry::Registry(fs::path userFile, fs::path machineFile) : d(std::make_unique<Impl>()) {
    d->user.path = std::move(userFile);
    d->user.hive = Hive::CurrentUser;
    d->machine.path = std::move(machineFile);
    d->machine.hive = Hive::LocalMachine;
}

Registry::~Registry() = default;

fs::path defaultUserRegistryFile() {
    // Precedence is: a non-empty environment override, then XDG_CONFIG_HOME when it is an absolute
    // path, then HOME, then the passwd entry's home directory, and finally the current directory.
    if (const char* env = std::getenv("ATLAS_REGISTRY"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "atlas" / "registry.reg";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    return fs::path(home ? home : ".") / ".config" / "atlas" / "registry.reg";
}

namespace {
std::mutex currentMutex;
std::unique_ptr<Registry> currentRegistry;
}  // namespace

Registry& Registry::current() {
    std::lock_guard<std::mutex> guard(currentMutex);
    if (!currentRegistry) {
        const char* machine = std::getenv("ATLAS_REGISTRY_MACHINE");
        // Created on first use. When the machine variable is unset, the machine path is empty and
        // that hive reads as empty.
        currentRegistry =
            std::make_unique<Registry>(defaultUserRegistryFile(), machine && *machine ? fs::path(machine) : fs::path());
    }
    return *currentRegistry;
}

void Registry::resetCurrent() {
    std::lock_guard<std::mutex> guard(currentMutex);
    // Destroys the shared instance. References returned by earlier current() calls no longer refer
    // to a live object, and the next call builds a new instance from the environment.
    currentRegistry.reset();
}

const fs::path& Registry::userFile() const {
    return d->user.path;
}

bool Registry::keyExists(const std::wstring& key) const {
    auto ref = parseKeyArgument(key);
    if (!ref) return false;
    std::lock_guard<std::mutex> guard(d->mutex);
    d->refreshAll();
    // The hive root always exists.
    if (ref->path.empty()) return true;
    // A current-user query falls back to the machine file; a machine query never looks at the user
    // file.
    if (ref->hive == Hive::CurrentUser && d->user.data().keys.count(ref->path)) return true;
    return d->machine.data().keys.count(ref->path) > 0;
}

std::optional<RegValue> Registry::get(const std::wstring& key, const std::wstring& name) const {
    auto ref = parseKeyArgument(key);
    if (!ref) return std::nullopt;
    std::lock_guard<std::mutex> guard(d->mutex);
    d->refreshAll();
    // Listing the user file first makes its values shadow machine values of the same name.
    std::vector<const HiveFile*> order;
    if (ref->hive == Hive::CurrentUser) order.push_back(&d->user);
    order.push_back(&d->machine);
    for (const HiveFile* file : order) {
        const auto& keys = file->data().keys;
        auto k = keys.find(ref->path);
        if (k == keys.end()) continue;
        auto v = k->second.values.find(name);
        if (v != k->second.values.end()) return v->second;
    }
    return std::nullopt;
}

std::vector<std::wstring> Registry::valueNames(const std::wstring& key) const {
    auto ref = parseKeyArgument(key);
    if (!ref) return {};
    std::lock_guard<std::mutex> guard(d->mutex);
    d->refreshAll();
    // RegLess folds case, so names from both files that differ only in case collapse into one
    // entry. The user file's spelling is kept because it is inserted first.
    std::set<std::wstring, RegLess> names;
    for (const HiveFile* file : {&d->user, &d->machine}) {
        if (file == &d->user && ref->hive != Hive::CurrentUser) continue;
        const auto& keys = file->data().keys;
        auto k = keys.find(ref->path);
        if (k == keys.end()) continue;
        for (const auto& entry : k->second.values)
            names.insert(entry.first);
    }
    return {names.begin(), names.end()};
}

std::vector<std::wstring> Registry::subKeys(const std::wstring& key) const {
    auto ref = parseKeyArgument(key);
    if (!ref) return {};
    std::lock_guard<std::mutex> guard(d->mutex);
    d->refreshAll();
    std::set<std::wstring, RegLess> names;
    // skip drops the queried path and its separator. For path "A" and keys "A", "A\B", "A\B\C" and
    // "A\D", the rests are "B", "B\C" and "D", and only "B" and "D" are direct subkeys.
    const size_t skip = ref->path.empty() ? 0 : ref->path.size() + 1;
    for (const HiveFile* file : {&d->user, &d->machine}) {
        if (file == &d->user && ref->hive != Hive::CurrentUser) continue;
        const auto& keys = file->data().keys;
        for (auto it = keys.lower_bound(ref->path); it != keys.end() && regKeyIsWithin(it->first, ref->path); ++it) {
            // Skips the queried key itself; the next line skips the root key when the whole hive
            // is listed.
            if (it->first.size() <= skip && !ref->path.empty()) continue;
            if (it->first.empty()) continue;
            std::wstring rest = it->first.substr(skip);
            if (rest.find(L'\\') == std::wstring::npos) names.insert(rest);
        }
    }
    return {names.begin(), names.end()};
}

RegHiveData Registry::snapshot() const {
    std::lock_guard<std::mutex> guard(d->mutex);
    d->refreshAll();
    // Returns a copy, so the caller can keep it after the lock is released.
    return d->user.data();
}

RegHiveData Registry::snapshot(Hive hive) const {
    std::lock_guard<std::mutex> guard(d->mutex);
    d->refreshAll();
    return hive == Hive::LocalMachine ? d->machine.data() : d->user.data();
}

bool Registry::createKey(const std::wstring& key) {
    auto path = keyPathOf(key);
    if (!path) {
        d->setError("invalid key name");
        return false;
    }
    // The root needs no write and always succeeds.
    if (path->empty()) return true;
    return d->writeUser([&](RegHiveData& data) {
        regEnsureKey(data, *path);
        return true;
    });
}

bool Registry::set(const std::wstring& key, const std::wstring& name, const RegValue& value) {
    auto path = keyPathOf(key);
    // Values cannot be set on the hive root.
    if (!path || path->empty()) {
        d->setError("invalid key name");
        return false;
    }
    if (!validValueName(name)) {
        d->setError("invalid value name");
        return false;
    }
    return d->writeUser([&](RegHiveData& data) {
        regEnsureKey(data, *path);
        data.keys[*path].values[name] = value;
        return true;
    });
}

bool Registry::deleteValue(const std::wstring& key, const std::wstring& name) {
    auto path = keyPathOf(key);
    if (!path) {
        d->setError(kNotFound);
        return false;
    }
    bool missing = false;
    bool ok = d->writeUser([&](RegHiveData& data) {
        auto k = data.keys.find(*path);
        // When missing is true the edit returns false, so nothing is written. The error is set
        // only after writeUser returns, once the mutex is free.
        missing = k == data.keys.end() || k->second.values.erase(name) == 0;
        return !missing;
    });
    if (missing) d->setError(kNotFound);
    return ok;
}

bool Registry::deleteKey(const std::wstring& key) {
    auto path = keyPathOf(key);
    // The hive root cannot be deleted.
    if (!path || path->empty()) {
        d->setError(kNotFound);
        return false;
    }
    bool missing = false;
    bool ok = d->writeUser([&](RegHiveData& data) {
        missing = !data.keys.count(*path);
        if (!missing) regEraseTree(data, *path);
        return !missing;
    });
    if (missing) d->setError(kNotFound);
    return ok;
}

bool Registry::transact(const std::function<bool(RegHiveData&)>& edit) {
    return d->writeUser(edit);
}

bool Registry::importContent(const RegFileContent& content) {
    for (const auto& [hive, data] : content.hives) {
        // Any machine-hive key or key deletion refuses the whole import before anything is
        // written; an empty machine hive entry is accepted.
        if (hive != Hive::CurrentUser && !data.keys.empty()) {
            d->setError("HKEY_LOCAL_MACHINE is read-only");
            return false;
        }
    }
    for (const auto& deleted : content.deletedKeys) {
        if (deleted.first != Hive::CurrentUser) {
            d->setError("HKEY_LOCAL_MACHINE is read-only");
            return false;
        }
    }
    return d->writeUser([&](RegHiveData& data) {
        // Deletions first: the parser already removed from the content what a
        // later deletion in the file undoes.
        for (const auto& [hive, path] : content.deletedKeys)
            regEraseTree(data, path);
        // Value deletions are applied before the content's own values are merged. The merge uses
        // regEnsureKey so parents exist, and it overwrites existing values of the same name.
        for (const auto& [hive, path, name] : content.deletedValues) {
            auto k = data.keys.find(path);
            if (k != data.keys.end()) k->second.values.erase(name);
        }
        auto it = content.hives.find(Hive::CurrentUser);
        if (it == content.hives.end()) return true;
        for (const auto& [path, key] : it->second.keys) {
            regEnsureKey(data, path);
            auto& target = data.keys[path];
            for (const auto& [name, value] : key.values)
                target.values[name] = value;
        }
        return true;
    });
}

namespace {
std::optional<RegFileContent> readRegFile(const fs::path& file, RegParseError* error, const RegParseOptions& options) {
    std::string bytes;
    FileStamp stamp;
    if (!readFile(file, bytes, stamp) || !stamp.exists) {
        if (error) *error = {0, "cannot read " + file.string()};
        return std::nullopt;
    }
    return parseRegText(bytes, error, options);
}
}  // namespace

bool Registry::importRegFile(const fs::path& regFile, RegParseError* error) {
    RegParseOptions options;
    // Machine-hive lines fail at parse time with their line number, before importContent's own
    // check.
    options.currentUserOnly = true;
    RegParseError local;
    auto content = readRegFile(regFile, &local, options);
    if (!content) {
        if (error) *error = local;
        // The failure goes both to the caller's error, when one is given, and to lastError.
        d->setError(regFile.string() + ":" + std::to_string(local.line) + ": " + local.reason);
        return false;
    }
    return importContent(*content);
}

bool Registry::installDefaults(const fs::path& regFile, RegParseError* error) {
    RegParseOptions options;
    options.allowDeletions = false;
    options.currentUserOnly = true;
    RegParseError local;
    auto content = readRegFile(regFile, &local, options);
    if (!content) {
        if (error) *error = local;
        d->setError(regFile.string() + ":" + std::to_string(local.line) + ": " + local.reason);
        return false;
    }
    return d->writeUser([&](RegHiveData& data) {
        // Existing keys and values win, and only what is absent is added. If nothing is added,
        // write finds the content unchanged and leaves the file alone, still returning true.
        regAddMissing(data, content->hives[Hive::CurrentUser]);
        return true;
    });
}

std::string Registry::lastError() const {
    // Read under the mutex because writes set it.
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->lastError;
}

}  // namespace plat
