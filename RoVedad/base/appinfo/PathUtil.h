// Folder creation helper.
#pragma once

#include <string>

class PathUtil {
public:
    // Creates the folder (UTF-8 path) with its missing parents. Returns 1 for an
    // empty path (nothing done), 0 when the folder already existed, otherwise
    // whether the creation succeeded (1 or 0).
    static int CreateDirPath(const std::string& path);
};
