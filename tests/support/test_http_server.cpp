/*
 * Runs the Python test server as a child process in its own temporary folder and talks to it
 * through files. The server writes its bound port to a port file, gets a root folder and reads
 * routes from routes.json, and Requests parses the lines of log.jsonl back into LoggedRequest
 * values with a small JSON reader. The constructor waits until the port appears, and otherwise
 * stores the reason in m_strFailure.
 */
#include "tests/support/test_http_server.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace
{
// Debian's interpreter when it is there, so a user's own python3 on PATH does not matter.
std::string PythonInterpreter()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

bool WriteAtomically(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush())
            return false;
    }
    // rename replaces routes.json in one step, so the server reads either the old or the new
    // content, never a half-written file.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A reader for the log's JSON lines: objects whose values are strings or objects of strings.
class CJsonLineReader
{
public:
    // Keeps a reference to the text, so the line must outlive the reader; m_pos only moves
    // forward.
    explicit CJsonLineReader(const std::string& text) : m_text(text) {}

    bool Object(LoggedRequest& request)
    {
        if (!Expect('{'))
            return false;
        if (Peek() == '}')
            return Expect('}');
        do
        {
            std::string key;
            if (!String(key) || !Expect(':'))
                return false;
            if (key == "headers")
            {
                if (!Headers(request))
                    return false;
            }
            else
            {
                std::string value;
                if (!String(value))
                    return false;
                // Keys other than method, path and headers are read and dropped; a value that is
                // not a string fails the whole line.
                if (key == "method")
                    request.method = value;
                else if (key == "path")
                    request.path = value;
            }
        } while (Accept(','));
        return Expect('}');
    }

private:
    bool Headers(LoggedRequest& request)
    {
        if (!Expect('{'))
            return false;
        if (Peek() == '}')
            return Expect('}');
        do
        {
            std::string name, value;
            if (!String(name) || !Expect(':') || !String(value))
                return false;
            request.headers.emplace_back(name, value);
        } while (Accept(','));
        return Expect('}');
    }

    bool String(std::string& out)
    {
        if (!Expect('"'))
            return false;
        while (m_pos < m_text.size() && m_text[m_pos] != '"')
        {
            char c = m_text[m_pos++];
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            char e = m_text[m_pos++];
            switch (e)
            {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u':
            {
                unsigned code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00 && m_text.compare(m_pos, 2, "\\u") == 0)
                {
                    m_pos += 2;
                    unsigned low = 0;
                    if (!Hex4(low))
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendCode(out, code);
                break;
            }
            // Any other escaped character stands for itself, which covers the escaped quote,
            // backslash and slash.
            default: out += e; break;
            }
        }
        return Expect('"');
    }

    bool Hex4(unsigned& code)
    {
        // Fails without reading when fewer than four characters remain; a non-hex character also
        // fails, after m_pos has moved past it.
        if (m_pos + 4 > m_text.size())
            return false;
        for (int i = 0; i < 4; ++i)
        {
            char c = m_text[m_pos++];
            unsigned digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                           : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 16;
            if (digit > 15)
                return false;
            // Each digit shifts the value left by four bits, so the callers pass code as 0.
            code = code * 16 + digit;
        }
        return true;
    }

    // The server reads request lines and headers as ISO 8859-1, so a code below 256 is
    // the byte that came over the wire.
    static void AppendCode(std::string& out, unsigned code)
    {
        if (code < 0x100)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            // Above 0xFF the code is written as UTF-8: 0x20AC gives the three bytes E2 82 AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Skips spaces, tabs and carriage returns; Peek, Accept and Expect all call it, so blanks are
    // allowed before any token.
    void Blanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    char Peek()
    {
        Blanks();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    bool Accept(char c)
    {
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool Expect(char c) { return Accept(c); }

    const std::string& m_text;
    std::size_t m_pos = 0;
};
}  // namespace

bool ParseLoggedRequest(const std::string& line, LoggedRequest& request)
{
    // The request is reset first, so a line that fails halfway leaves only the fields read so far.
    request = {};
    CJsonLineReader reader(line);
    return reader.Object(request);
}

std::string LoggedRequest::Header(const std::string& name) const
{
    // Header names compare without regard to case; the first match wins, and an absent header
    // gives an empty string, which HasHeader tells apart from an empty value.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

bool LoggedRequest::HasHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

CTestHttpServer::CTestHttpServer(TestHttpServerOptions options)
{
    if (m_folder.Path().empty())
    {
        m_strFailure = "cannot make a temporary folder";
        return;
    }
    // Without a root of its own, the server serves the folder's files subfolder, which writing the
    // empty .keep file brings into being.
    m_strRoot = options.root.empty() ? m_folder.File("files") : options.root;
    m_folder.Write("files/.keep", "");
    // An empty log exists from the start, so Requests finds a file before the first request.
    m_folder.Write("log.jsonl", "");

    std::vector<std::string> argv = {PythonInterpreter(), RIZUDA_TEST_SERVER_SCRIPT,
                                     "--port-file", m_folder.File("port"),
                                     "--root", m_strRoot,
                                     "--routes", m_folder.File("routes.json"),
                                     "--log", m_folder.File("log.jsonl")};
    if (options.tls)
    {
        m_bTls = true;
        // Certificates switch both the server and Url to https.
        argv.insert(argv.end(), {"--cert", options.tls->certFile, "--key", options.tls->keyFile});
    }
    const std::string output = m_folder.File("server.out");
    if (!m_process.Start(argv, output))
    {
        m_strFailure = "cannot start " + argv[0];
        return;
    }

    // Python starts in well under a second; the bound only keeps a broken start from
    // hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp)
    {
        std::ifstream portFile(m_folder.File("port"));
        unsigned port = 0;
        // The port counts only once it reads as a number from 1 to 65535; an empty or half-written
        // file is tried again 20 ms later.
        if (portFile >> port && port > 0 && port < 65536)
        {
            m_port = static_cast<std::uint16_t>(port);
            return;
        }
        // A server that has already exited ends the wait at once instead of after 30 seconds.
        if (!m_process.Running())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    // The server's own output explains the failed start.
    m_strFailure = "the test server did not start: " + text.str();
    m_process.Stop();
}

CTestHttpServer::~CTestHttpServer()
{
    Stop();
}

void CTestHttpServer::Stop()
{
    m_process.Stop();
}

std::string CTestHttpServer::Url(const std::string& path) const
{
    return std::string(m_bTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

bool CTestHttpServer::AddFile(const std::string& name, const std::string& content) const
{
    // The folder's own root goes through CTempFolder::Write, which makes parent folders for a name
    // with slashes; a root given in the options is written directly, so its subfolders must
    // already exist.
    if (m_strRoot == m_folder.File("files"))
        return m_folder.Write("files/" + name, content);
    std::ofstream out(m_strRoot + "/" + name, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out.flush());
}

bool CTestHttpServer::SetRoutes(const std::string& json) const
{
    return !m_folder.Path().empty() && WriteAtomically(m_folder.File("routes.json"), json);
}

std::vector<LoggedRequest> CTestHttpServer::Requests() const
{
    std::vector<LoggedRequest> requests;
    std::ifstream log(m_folder.File("log.jsonl"));
    std::string line;
    while (std::getline(log, line))
    {
        LoggedRequest request;
        // Lines that do not parse are skipped, so a line the server has not finished writing is
        // left out rather than failing the call.
        if (ParseLoggedRequest(line, request))
            requests.push_back(std::move(request));
    }
    return requests;
}
