// Stateless file-system helpers of the effect-package renderers: existence
// tests, joining paths, listing the regular files of a folder and making a
// name-based identifier. Archive, CAF and animation-sticker checks and
// folder creation are placeholders that answer "no".
#pragma once

#include <string>
#include <vector>

class CMediaMngTools {
public:
    virtual ~CMediaMngTools() = default;

    // True when anything exists at the path.
    static bool IsFileExit(const std::string& path);
    // The same existence test (it does not tell folders from files).
    static bool IsDir(const std::string& path);
    // Joins folder and name with one "/"; a trailing "/" is dropped.
    static std::string linkPath(const std::string& folder, const std::string& name);
    // Full paths of the regular files directly inside the folder, in the
    // order the system returns them; empty when it cannot be opened.
    static std::vector<std::string> ListDir(const std::string& folder);
    // RFC 4122 version 5 identifier of the name in the engine's namespace,
    // as lower-case text; empty for an empty name.
    static std::string GetUUID(const std::string& name);

    static bool CreateDir(const std::string& path, bool bFlag) { return false; }
    static bool DeleteDir(const std::string& path) { return false; }
    static bool IsZip(const std::string& path) { return false; }
    static bool IsCaf(const std::string& path) { return false; }
    static bool IsAnimationSticker(const std::string& path) { return false; }
    static int unzipFile(void* handle, const std::string& path) { return 0; }
    static int UnZipFiles(const std::string& archive, const std::string& folder) { return 0; }
    static int UnZipFiles(const std::vector<unsigned char>& archive, const std::string& folder) { return 0; }
    static int UnZipFiles(void* handle, const std::string& folder) { return 0; }
    static std::string GetBaseName(const std::string& path, bool bFlag) { return std::string(); }
};
