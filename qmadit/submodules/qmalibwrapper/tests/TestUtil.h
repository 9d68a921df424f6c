// Helpers of the bridge tests: a private temporary folder and media made with
// the ffmpeg program.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace bridge_test {

// A fresh folder under $TMPDIR (or /tmp), removed with the object.
class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qmabridge-XXXXXX";
        char* made = mkdtemp(&tmpl[0]);
        if (made) {
            m_path = made;
        }
    }
    ~TempDir()
    {
        if (!m_path.empty()) {
            std::string cmd = "rm -rf '" + m_path + "'";
            (void)std::system(cmd.c_str());
        }
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a shell command quietly; true on exit status 0.
inline bool Run(const std::string& cmd)
{
    std::string full = cmd + " >/dev/null 2>&1";
    return std::system(full.c_str()) == 0;
}

// Runs ffmpeg with the given arguments (quiet, overwriting).
inline bool Ffmpeg(const std::string& args) { return Run("ffmpeg -nostdin -hide_banner -loglevel error -y " + args); }

// The standard output of a command, trailing white space removed.
inline std::string Capture(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
        out.append(buf, n);
    }
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

// One ffprobe entry of a file, e.g. Probe(f, "v:0", "stream=width").
inline std::string Probe(const std::string& file, const std::string& select, const std::string& entries,
                         const std::string& extra = "")
{
    std::string sel = select.empty() ? "" : " -select_streams " + select;
    return Capture("ffprobe -v error" + sel + " " + extra + " -show_entries " + entries + " -of default=nw=1:nk=1 '" +
                   file + "'");
}

// Every stream and format entry of a file in one ffprobe run, keyed as
// "streams.stream.<index>.<key>" and "format.<key>", values unquoted.
inline std::map<std::string, std::string> ProbeAll(const std::string& file, const std::string& extra = "")
{
    std::map<std::string, std::string> out;
    std::istringstream lines(
        Capture("ffprobe -v error " + extra + " -show_streams -show_format -of flat '" + file + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        out[line.substr(0, eq)] = value;
    }
    return out;
}

}  // namespace bridge_test
