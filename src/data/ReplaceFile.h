// Saving a file whole or not at all: the bytes go to a new file in the same folder, which takes the
// place of the old file only once everything is written, flushed to disk and closed. Any failure
// leaves the old file as it was and removes the new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class coReplaceFile {
public:
    // Starts the new file beside fileName (a UTF-8 path; a symbolic link is followed to the file it
    // names). Not open when the folder is missing or not writable, or when fileName names something
    // that is not a regular file (a folder, a device) or a file without write permission. The new
    // file keeps the old file's permissions; a file that is new gets newFileMode (less the umask).
    explicit coReplaceFile(const char* fileName, unsigned newFileMode = 0666);
    // Removes the new file unless Commit succeeded.
    ~coReplaceFile();
    coReplaceFile(const coReplaceFile&) = delete;
    coReplaceFile& operator=(const coReplaceFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The new file's path while it is open: a writer of its own (a database engine) may fill it
    // instead of Write.
    const std::string& TempName() const { return temp_; }
    // The system's error number of the last failure (0 when none is known).
    int Error() const { return error_; }

    // Appends bytes; a failure is kept and reported by Commit.
    void Write(std::string_view bytes);

    // Writes what is buffered, flushes it to disk, closes the new file and renames it over the old
    // one. False when anything failed since the open (the old file is then unchanged).
    bool Commit();

    // The size of the write buffer.
    static constexpr std::size_t kBufferSize = 64 * 1024;

private:
    bool Flush();
    // Marks the file failed, keeping errno of the first failure.
    void Fail();
    void Discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::string buffer_;
};

// Replaces the file fileName with bytes through a coReplaceFile; true when the file was saved.
bool ReplaceFileContents(const char* fileName, std::string_view bytes);
