#include "data/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a save replaces: fileName itself, or the file its symbolic link names (so that the link
// stays a link). Empty when a link leads nowhere.
std::string TargetOf(const char* fileName)
{
    struct stat info {};
    if (::lstat(fileName, &info) != 0 || !S_ISLNK(info.st_mode))
        return fileName;
    char* resolved = ::realpath(fileName, nullptr);
    if (!resolved)
        return {};
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Whether target may be replaced: a new name, or a regular file with write permission (a file
// without any write bit is read-only for the superuser too). exists and mode tell of the old file.
bool MayReplace(const std::string& target, bool& exists, mode_t& mode)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    mode = info.st_mode & 07777;
    return S_ISREG(info.st_mode) && (info.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside target that no file has yet; the name part is kept short enough for any
// file system.
std::string TempNameFor(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1, 200);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".~%08x", static_cast<unsigned>(std::random_device{}()));
    return FolderOf(target) + "/." + base + suffix;
}

int CreateNew(std::string& temp, const std::string& target, mode_t mode)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = TempNameFor(target);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Makes a finished rename last: best effort, a folder that can't be synced loses nothing written.
void SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

coReplaceFile::coReplaceFile(const char* fileName, unsigned newFileMode)
{
    error_ = ENOENT;
    if (!fileName || !*fileName)
        return;
    target_ = TargetOf(fileName);
    bool exists = false;
    mode_t mode = 0;
    errno = 0;
    if (target_.empty() || !MayReplace(target_, exists, mode)) {
        error_ = errno ? errno : EACCES;
        return;
    }
    fd_ = CreateNew(temp_, target_, static_cast<mode_t>(newFileMode & 07777));
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
        return;
    }
    error_ = 0;
    if (exists)
        ::fchmod(fd_, mode);
    buffer_.reserve(kBufferSize);
}

coReplaceFile::~coReplaceFile()
{
    Discard();
}

void coReplaceFile::Write(std::string_view bytes)
{
    if (fd_ < 0 || failed_)
        return;
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize)
        Flush();
}

bool coReplaceFile::Flush()
{
    std::size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        const ssize_t count = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            Fail();
    }
    buffer_.clear();
    return !failed_;
}

bool coReplaceFile::Commit()
{
    if (fd_ < 0)
        return false;
    if (Flush() && ::fsync(fd_) != 0)
        Fail();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail();
    if (failed_ || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        if (!failed_)
            error_ = errno;
        Discard();
        return false;
    }
    temp_.clear();
    SyncFolder(target_);
    return true;
}

void coReplaceFile::Fail()
{
    if (!failed_)
        error_ = errno;
    failed_ = true;
}

void coReplaceFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool ReplaceFileContents(const char* fileName, std::string_view bytes)
{
    coReplaceFile file(fileName);
    file.Write(bytes);
    return file.Commit();
}
