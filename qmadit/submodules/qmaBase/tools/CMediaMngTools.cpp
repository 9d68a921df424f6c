#include "tools/CMediaMngTools.h"

#include <dirent.h>
#include <unistd.h>

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "log/qmaLog.h"

bool CMediaMngTools::IsFileExit(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool CMediaMngTools::IsDir(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string CMediaMngTools::linkPath(const std::string& folder, const std::string& name)
{
    std::string out;
    if (folder.empty() || name.empty()) {
        out = folder + name;
    } else if (folder.back() == '/') {
        out = folder + (name[0] == '/' ? name.substr(1) : name);
    } else {
        out = folder + (name[0] == '/' ? name : "/" + name);
    }
    if (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}

std::vector<std::string> CMediaMngTools::ListDir(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        QMA_LOGI("CMediaMngTools", "[error info] open dir failed:%s", folder.c_str());
        return files;
    }
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (entry->d_type != DT_REG)
            continue;
        files.push_back(linkPath(folder, name));
    }
    closedir(dir);
    return files;
}

std::string CMediaMngTools::GetUUID(const std::string& name)
{
    static const boost::uuids::uuid ns = boost::uuids::string_generator()("abcdef12-3456-7890-abcd-ef1234567890");
    boost::uuids::uuid id = boost::uuids::name_generator_sha1(ns)(name);
    if (name.empty() || id.is_nil()) {
        QMA_LOGI("CMediaMngTools", "[error info] %s gen uuid failed", name.c_str());
        return std::string();
    }
    return boost::uuids::to_string(id);
}
