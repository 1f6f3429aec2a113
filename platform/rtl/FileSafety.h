#pragma once

#include <filesystem>
#include <string_view>

// Files that hold persons' data or secrets: private to the user who runs the client, and on the
// disk once written, so that a power cut leaves the old content or the new one.
namespace rtl {

// Creates `folder` with every missing parent. Each folder made here gets mode 0700; one that
// exists keeps its own.
// Throws rtl::EFileError when a folder cannot be made.
void CreatePrivateFolders(const std::filesystem::path& folder);

// Restricts an existing file to its owner (mode 0600).
// Throws rtl::EFileError.
void MakeFilePrivate(const std::filesystem::path& file);

// Flushes the entries of `folder` (a file made, renamed or removed in it) to the disk.
// Throws rtl::EFileError.
void SyncFolder(const std::filesystem::path& folder);

// Replaces `file` by `bytes` in one step: they are written to a temporary file beside it,
// flushed, renamed into place and the folder flushed. A reader sees the old file or the new
// one, never a part. A replaced file keeps its permissions; a new one gets mode 0600. On a
// failure the old file stays as it was and no temporary file is left.
// Throws rtl::EFileError.
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);
// Whether `file` is a regular file that holds exactly `bytes` (no more of it is read than their
// size). Never throws.
bool FileHolds(const std::filesystem::path& file, std::string_view bytes);
// ReplaceFileAtomically unless `file` holds `bytes` already: a file left as it is keeps its
// inode, time and mode. Whether it wrote.
// Throws rtl::EFileError.
bool ReplaceFileIfChanged(const std::filesystem::path& file, std::string_view bytes);
// Removes the temporary files that a ReplaceFileAtomically of `file` killed mid-way left beside
// it. Only for a caller that knows no other process is replacing `file` now. Returns how many.
// Never throws.
int RemoveLeftTemporaries(const std::filesystem::path& file);

}  // namespace rtl
