// Loads the base page in headless Chromium, puts generated pages into its body the way the control
// does, and lets harness.js check them. This program renders the pages with the page stylesheets,
// drives the browser through its debugging pipe (real mouse and key input, so clicks, focus and
// Enter behave as for a user), collects script exceptions and writes screenshots.
//
// With --host it also renders sample devices through the lumivex program and looks at the displays the
// host drew into their pages (a graph, a chart, a bar), with a screenshot of each page; and it renders a hostile device
// (HostileDevice.h) and loads every written page with a detector: a payload that runs, a dialog, a title
// write or a script element that came in with a text fails the check, and so does a payload that reached
// no page.
//
// With --status-page it also shows a page the control made against the DTM simulator after a user's edits
// (StatusPage.h): the status pictures of a refused and of a modified value load, with their titles and the
// fields' background colours.
//
// usage: browser_check --chromium PATH --source DIR --out DIR [--host LUMIVEX] [--status-page MAKER]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/browser_check/HostileDevice.h"
#include "tests/browser_check/JsonValue.h"
#include "tests/browser_check/StatusPage.h"
#include "tests/resources/StylesheetRunner.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Chromium's --remote-debugging-pipe works on exactly descriptors 3 and 4, so Start has to place
// its pipe ends there.
constexpr int kBrowserReadFd = 3;   // the browser reads commands here
constexpr int kBrowserWriteFd = 4;  // and writes answers and events here
// Limits the loop that carries out the harness's actions in Run. It is tested between actions, so
// one under way is not cut short, and the host checks after the loop do not count towards it.
constexpr auto kWholeRunLimit = std::chrono::seconds(120);
// Each command and each wait for an event gets this limit anew.
constexpr auto kAnswerLimit = std::chrono::seconds(30);
// The viewport size serves as window size, as the emulated page size and as the smallest size of a
// screenshot.
constexpr int kViewportWidth = 1000;
constexpr int kViewportHeight = 760;

// The name is both the page's key in window.lumivexPages and the name of its written .html file,
// so it must be unique in kPages.
struct Page {
    const char* name;
    const char* stylesheet;
    const char* fixture;
};

// The pages the harness shows, in the order it shows them.
constexpr Page kPages[] = {
    {"device", "resources/html/205.xsl", "tests/fixtures/pages/device_page.xml"},
    {"groups", "resources/html/205.xsl", "tests/fixtures/pages/groups_page.xml"},
    {"offline", "resources/html/228.xsl", "tests/fixtures/pages/device_page.xml"},
    {"single", "resources/html/205.xsl", "tests/fixtures/pages/edit_display.xml"},
};

// A script string that no page text can end early.
std::string ScriptString(const std::string& text)
{
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 are the UTF-8 bytes E2 80 A8 and E2 80 A9, and script engines may
            // take them for line ends inside a string. The mask 0xFE clears the lowest bit, so one
            // comparison catches both last bytes.
            quoted += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips two of the three bytes; the loop's own step takes the third.
            i += 2;
        } else {
            // Other bytes, including those of longer UTF-8 characters, pass unchanged, which is
            // why pages.js is loaded with charset utf-8.
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

std::string FileUrl(const fs::path& path)
{
    // The path is made absolute first, as the browser would not resolve it against this program's
    // working directory.
    return "file://" + fs::absolute(path).lexically_normal().string();
}

// When the file cannot be opened, text is left as it was. Callers that read a log for a message
// therefore just get an empty one.
bool ReadFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Collects 6 bits per character and gives out a byte as soon as 8 are there. For "TWFu", T and W
// make 12 bits: the first 8 are 'M' and 4 stay for the next round, until "Man" is complete.
std::string Base64Decode(const std::string& text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else continue;
        // Older bits run off the top of the unsigned buffer without harm, since at most the lowest
        // 10 bits are still of use. Padding and line breaks never get here, and a rest of fewer
        // than 8 bits is dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// Headless Chromium on the debugging pipe.
class Browser {
public:
    // Run calls Stop itself on its normal way out, so this is often the second call. Stop sets
    // each descriptor and the process id to -1 once done with it, so a repeat does nothing; on
    // Run's early returns this call ends the browser.
    ~Browser() { Stop(); }

    bool Start(const std::string& executable, const fs::path& profile, const fs::path& log)
    {
        int toBrowser[2];
        int fromBrowser[2];
        if (pipe(toBrowser) != 0 || pipe(fromBrowser) != 0)
            return false;
        // The resolver rule makes host names fail to resolve, so the result of a check does not
        // depend on the network. The profile folder is the run's own, apart from a user's browser
        // settings.
        std::vector<std::string> args = {
            executable,
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--disable-domain-reliability",
            "--disable-client-side-phishing-detection",
            "--host-resolver-rules=MAP * ~NOTFOUND",
            "--mute-audio",
            "--remote-debugging-pipe",
            "--user-data-dir=" + profile.string(),
            "--window-size=" + std::to_string(kViewportWidth) + "," + std::to_string(kViewportHeight),
        };
        if (geteuid() == 0)
            args.push_back("--no-sandbox");  // the sandbox refuses to run as root
        args.push_back("about:blank");

        m_process = fork();
        if (m_process < 0)
            return false;
        if (m_process == 0) {
            // From here to execvp the code runs in the child. The browser finds its pipe ends at
            // the two numbers it expects, whatever numbers pipe() gave out.
            dup2(toBrowser[0], kBrowserReadFd);
            dup2(fromBrowser[1], kBrowserWriteFd);
            const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (logFd >= 0) {
                dup2(logFd, STDOUT_FILENO);
                dup2(logFd, STDERR_FILENO);
            }
            // Closes the remaining pipe ends and other inherited descriptors. If the child kept a
            // write end of its own command pipe, it would not see the end of input when Stop
            // closes m_write.
            for (int fd = kBrowserWriteFd + 1; fd < 1024; ++fd)
                close(fd);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            // Returns only on failure. The parent cannot see that here: Start has already answered
            // true, and the failure shows when the first command gets no answer.
            execvp(argv[0], argv.data());
            // Leaves without running the parent's destructors or flushing its copied output
            // buffers, which a normal exit would do a second time.
            _exit(127);
        }
        // The parent gives up the child's ends. If it kept fromBrowser[1] open, reading from a
        // browser that has died would wait for the limit instead of reporting the end of the
        // stream.
        close(toBrowser[0]);
        close(fromBrowser[1]);
        m_write = toBrowser[1];
        m_read = fromBrowser[0];
        return true;
    }

    void Stop()
    {
        // The command pipe goes first, so the browser sees the end of its input and can leave on
        // its own within the five seconds below. The answer pipe stays open until the process is
        // gone.
        if (m_write >= 0) {
            close(m_write);
            m_write = -1;
        }
        if (m_process > 0) {
            const auto until = Clock::now() + std::chrono::seconds(5);
            int status = 0;
            // With WNOHANG, 0 means the child is still running; its id or an error ends the loop.
            // After a kill the blocking waitpid collects the process, so no zombie remains.
            while (waitpid(m_process, &status, WNOHANG) == 0) {
                if (Clock::now() > until) {
                    kill(m_process, SIGKILL);
                    waitpid(m_process, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            m_process = -1;
        }
        if (m_read >= 0) {
            close(m_read);
            m_read = -1;
        }
    }

    // Sends one command and waits for its answer; events that arrive meanwhile are kept.
    std::optional<JsonValue> Call(const std::string& method, const std::string& params = "{}")
    {
        // Numbers rise and are not reused. An answer that comes after its call timed out thus
        // matches no later call, and Keep drops it because it has no method.
        const int id = ++m_lastId;
        std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":" + JsonValue::Quote(method) +
                              ",\"params\":" + params;
        // Without a session the command goes to the browser as a whole, which creating and
        // attaching to the page need. Once UseSession was called, commands go to that page.
        if (!m_session.empty())
            message += ",\"sessionId\":" + JsonValue::Quote(m_session);
        message += "}";
        // On this pipe a null byte ends a message in both directions; NextMessage splits at the
        // same byte.
        message.push_back('\0');
        if (!WriteAll(message))
            return std::nullopt;
        // One deadline covers the whole exchange, so a stream of events cannot stretch it.
        const auto until = Clock::now() + kAnswerLimit;
        for (;;) {
            std::optional<JsonValue> answer = NextMessage(until);
            if (!answer)
                return std::nullopt;
            const JsonValue* answerId = answer->Find("id");
            if (answerId && answerId->kind() == JsonValue::Kind::Number && static_cast<int>(answerId->Number()) == id) {
                // A refusal is printed and then looks to the caller just like a timeout or a dead
                // browser: no value.
                if (const JsonValue* error = answer->Find("error.message")) {
                    std::cerr << "browser refused " << method << ": " << error->Text() << "\n";
                    return std::nullopt;
                }
                return answer;
            }
            Keep(*answer);
        }
    }

    bool WaitForEvent(const std::string& method)
    {
        // The event may have come while Call was waiting for an answer, so the kept ones are
        // searched first. Just the first match is taken out. That matters for page loads: one left
        // behind would satisfy the wait for the next page too early.
        for (size_t i = 0; i < m_events.size(); ++i)
            if (m_events[i] == method) {
                m_events.erase(m_events.begin() + static_cast<long>(i));
                return true;
            }
        const auto until = Clock::now() + kAnswerLimit;
        for (;;) {
            std::optional<JsonValue> message = NextMessage(until);
            if (!message)
                return false;
            const JsonValue* name = message->Find("method");
            if (name && name->Text() == method)
                return true;
            Keep(*message);
        }
    }

    void UseSession(const std::string& session) { m_session = session; }
    const std::vector<std::string>& Exceptions() const { return m_exceptions; }

private:
    bool WriteAll(const std::string& data)
    {
        size_t done = 0;
        while (done < data.size()) {
            // The pipe may take just part of a long message, such as a large script, so the rest
            // is sent in further rounds. SIGPIPE is ignored in main, so a browser that has gone
            // gives -1 here.
            const ssize_t n = write(m_write, data.data() + done, data.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    std::optional<JsonValue> NextMessage(Clock::time_point until)
    {
        for (;;) {
            // One read can bring several messages or only a part of one. Complete ones in the
            // buffer are handed out before the deadline is looked at, and a part waits there for
            // its rest.
            const size_t end = m_buffer.find('\0');
            if (end != std::string::npos) {
                const std::string text = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                // A message that does not parse is dropped and the next one tried, so it does not
                // end the wait.
                std::optional<JsonValue> message = JsonValue::Parse(text);
                if (message)
                    return message;
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            // Polling for the time left keeps the read below from blocking past the deadline.
            pollfd entry{m_read, POLLIN, 0};
            if (poll(&entry, 1, static_cast<int>(left)) <= 0)
                return std::nullopt;
            char chunk[65536];
            const ssize_t n = read(m_read, chunk, sizeof chunk);
            // Zero means the browser closed its end. The caller gets no value, as for a timeout.
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    // Just the name of an event is kept, not its parameters, so WaitForEvent can tell that it came
    // but not for which page. Messages without a method are late answers and are dropped.
    void Keep(const JsonValue& message)
    {
        const JsonValue* name = message.Find("method");
        if (!name)
            return;
        if (name->Text() == "Runtime.exceptionThrown") {
            // The description carries the error's own message, while text is often a general
            // phrase; it is the fallback, and a fixed wording comes last.
            const JsonValue* text = message.Find("params.exceptionDetails.exception.description");
            if (!text)
                text = message.Find("params.exceptionDetails.text");
            m_exceptions.push_back(text ? text->Text() : "script exception");
        }
        m_events.push_back(name->Text());
    }

    // -1 stands for "not started" here and "not open" in the two descriptors; Stop relies on it.
    pid_t m_process = -1;
    int m_write = -1;
    int m_read = -1;
    int m_lastId = 0;
    std::string m_session;
    // Bytes read beyond the last complete message. They belong to the next call, so the buffer
    // lives as long as the browser object.
    std::string m_buffer;
    std::vector<std::string> m_events;
    std::vector<std::string> m_exceptions;
};

// Scripts passed in have to answer a string: a number, a boolean or a missing answer all come back
// as "". A script that throws gives "error ..." instead, which the action loop in Run takes as a
// reason to stop.
std::string Evaluate(Browser& browser, const std::string& expression)
{
    const std::optional<JsonValue> answer = browser.Call(
        "Runtime.evaluate", "{\"expression\":" + JsonValue::Quote(expression) + ",\"returnByValue\":true}");
    if (!answer)
        return "";
    if (const JsonValue* thrown = answer->Find("result.exceptionDetails.text"))
        return "error " + thrown->Text();
    const JsonValue* value = answer->Find("result.result.value");
    return value && value->IsString() ? value->Text() : "";
}

// With clicks at 0 no button is named, which is a plain move. A press or a release passes 1. The
// point is in CSS pixels from the viewport's top left.
bool Mouse(Browser& browser, const char* type, double x, double y, int clicks)
{
    std::ostringstream params;
    params << "{\"type\":\"" << type << "\",\"x\":" << x << ",\"y\":" << y;
    if (clicks > 0)
        params << ",\"button\":\"left\",\"clickCount\":" << clicks;
    params << "}";
    return browser.Call("Input.dispatchMouseEvent", params.str()).has_value();
}

bool Key(Browser& browser, const std::string& key)
{
    struct KeyInfo {
        const char* code;
        int virtualKey;
        const char* text;
    };
    // The keys the harness may ask for. The last entry is the text a key types: "5" types "5" and
    // Enter a carriage return, while Tab and ArrowDown type nothing.
    static const std::map<std::string, KeyInfo> kKeys = {
        {"Enter", {"Enter", 13, "\r"}},
        {"Tab", {"Tab", 9, ""}},
        {"ArrowDown", {"ArrowDown", 40, ""}},
        {"5", {"Digit5", 53, "5"}},
    };
    const auto found = kKeys.find(key);
    // A key missing from the table fails, and Run reports it as a failed action, so a new key in
    // the harness needs an entry here.
    if (found == kKeys.end())
        return false;
    const KeyInfo& info = found->second;
    std::string common = "\"key\":" + JsonValue::Quote(key) + ",\"code\":" + JsonValue::Quote(info.code) +
                         ",\"windowsVirtualKeyCode\":" + std::to_string(info.virtualKey) +
                         ",\"nativeVirtualKeyCode\":" + std::to_string(info.virtualKey);
    const std::string text = *info.text ? ",\"text\":" + JsonValue::Quote(info.text) + ",\"unmodifiedText\":" + JsonValue::Quote(info.text) : "";
    // A key with text is sent as keyDown, which also enters the text; one without is sent as
    // rawKeyDown, so Tab moves the focus without typing. The keyUp follows only if the press was
    // accepted.
    return browser.Call("Input.dispatchKeyEvent", "{\"type\":\"" + std::string(*info.text ? "keyDown" : "rawKeyDown") + "\"," + common + text + "}") &&
           browser.Call("Input.dispatchKeyEvent", "{\"type\":\"keyUp\"," + common + "}");
}

bool Screenshot(Browser& browser, const fs::path& path)
{
    std::optional<JsonValue> metrics = browser.Call("Page.getLayoutMetrics");
    double width = kViewportWidth;
    double height = kViewportHeight;
    // The picture covers the whole page but is never smaller than the viewport: content of 800 by
    // 2300 gives 1000 by 2300. Without metrics the viewport size is used.
    if (metrics) {
        if (const JsonValue* w = metrics->Find("result.cssContentSize.width"))
            width = std::max(width, w->Number());
        if (const JsonValue* h = metrics->Find("result.cssContentSize.height"))
            height = std::max(height, h->Number());
    }
    std::ostringstream params;
    params << "{\"format\":\"png\",\"captureBeyondViewport\":true,\"clip\":{\"x\":0,\"y\":0,\"width\":" << width
           << ",\"height\":" << height << ",\"scale\":1}}";
    std::optional<JsonValue> shot = browser.Call("Page.captureScreenshot", params.str());
    // Find points into the answer, so shot must outlive data.
    const JsonValue* data = shot ? shot->Find("result.data") : nullptr;
    return data && WriteFile(path, Base64Decode(data->Text()));
}

std::string ShellWord(const std::string& text);

// The status page's body as the maker wrote it, and what its fields are to show, as script lines; "" with
// the reason on stderr when the maker failed.
std::string StatusPageScript(const std::string& maker, const fs::path& source, const fs::path& out)
{
    const fs::path body = out / "status_body.html";
    const fs::path log = out / "status_page.log";
    // A body left from an earlier run must not pass for a new one if the maker ends without
    // writing its file.
    fs::remove(body);
    const std::string command = ShellWord(maker) + " --source " + ShellWord(source.string()) + " --out " +
                                ShellWord(body.string()) + " > " + ShellWord(log.string()) + " 2>&1";
    std::string html;
    // Both are needed: the maker must report success and its file must be readable. Its log then
    // goes to stderr as the reason.
    if (std::system(command.c_str()) != 0 || !ReadFile(body, html)) {
        std::string text;
        ReadFile(log, text);
        std::cerr << "the status page was not made: " << text << "\n";
        return "";
    }
    std::string fields = "window.lumivexStatusFields = [";
    for (const StatusPageField& field : kStatusPageFields) {
        // The address comparison is true for the first entry of the table, which gets no comma
        // before it. A null typed text becomes the script's null, so the harness can tell an
        // untouched field from one with empty text.
        fields += std::string(&field == kStatusPageFields ? "" : ", ") + "{name: " + ScriptString(field.name) +
                  ", typed: " + (field.typed ? ScriptString(field.typed) : std::string("null")) +
                  ", picture: " + ScriptString(field.picture) + ", title: " + ScriptString(field.title) +
                  ", background: " + ScriptString(field.background) + "}";
    }
    // Adds to window.lumivexPages, so this text must come after the line in WriteHarness that
    // creates the object.
    return "window.lumivexPages[\"status\"] = " + ScriptString(html) + ";\n" + fields + "];\n";
}

// The base page as the control loads it, with the harness scripts placed before its own.
bool WriteHarness(const fs::path& source, const fs::path& out, const std::string& statusPageMaker)
{
    std::string base;
    if (!ReadFile(source / "resources/html/209.html", base)) {
        std::cerr << "base page missing\n";
        return false;
    }
    std::string pages = "window.lumivexPages = {};\n";
    for (const Page& page : kPages) {
        // One stylesheet that fails ends the whole preparation, with its output as the message.
        const StylesheetResult result = ApplyStylesheetFile((source / page.stylesheet).string(), (source / page.fixture).string());
        if (!result.ok) {
            std::cerr << "page " << page.name << ": " << result.output << "\n";
            return false;
        }
        pages += "window.lumivexPages[" + ScriptString(page.name) + "] = " + ScriptString(result.output) + ";\n";
        // A copy of the single page to look at. The harness takes its pages from pages.js, so the
        // result of this write is not needed.
        WriteFile(out / (std::string(page.name) + ".html"), result.output);
    }
    if (!statusPageMaker.empty()) {
        const std::string status = StatusPageScript(statusPageMaker, source, out);
        // An empty script means the maker failed and the reason is already printed.
        if (status.empty())
            return false;
        pages += status;
    }
    if (!WriteFile(out / "pages.js", pages))
        return false;
    // The scripts run in this order: the picture folder, the pages, then the harness that uses
    // both. The relative "pages.js" is found because harness.html is written into the same folder,
    // while harness.js is loaded from the source tree.
    const std::string injected = "<head>\n<script>window.lumivexPictureFolder = " +
                                 ScriptString(FileUrl(source / "resources/pictures")) + ";</script>\n" +
                                 "<script src=\"pages.js\" charset=\"utf-8\"></script>\n<script src=" +
                                 ScriptString(FileUrl(source / "tests/browser_check/harness.js")) + "></script>\n";
    const size_t head = base.find("<head>");
    if (head == std::string::npos) {
        std::cerr << "base page has no head\n";
        return false;
    }
    // 6 is the length of "<head>". The injected text begins with that tag itself, so it is not
    // lost.
    base.replace(head, 6, injected);
    return WriteFile(out / "harness.html", base);
}

// Installed before any script of every document: notes what a payload that runs would do.
const char* const kDetector = R"JS(
(function () {
  var seen = [];
  function note(what) { seen.push(String(what)); }
  window.__lumivexRan = function (n) { note("payload " + n + " ran"); };
  ["alert", "confirm", "prompt", "print"].forEach(function (name) {
    window[name] = function (text) { note("dialog " + name + ": " + text); return null; };
  });
  var external = { CallEventHandler: function () {} };
  try { window.external = external; } catch (e) {}
  if (window.external !== external)
    Object.defineProperty(window, "external", { value: external, configurable: true });
  var title = Object.getOwnPropertyDescriptor(Document.prototype, "title");
  Object.defineProperty(Document.prototype, "title", {
    configurable: true,
    get: function () { return title.get.call(this); },
    set: function (value) { note("title written: " + value); title.set.call(this, value); }
  });
  var loaded = false;
  new MutationObserver(function (records) {
    records.forEach(function (record) {
      record.addedNodes.forEach(function (node) {
        if (loaded && node.nodeName === "SCRIPT")
          note("script element added: " + (node.textContent || node.src || "").slice(0, 80));
      });
    });
  }).observe(document, { childList: true, subtree: true });
  addEventListener("DOMContentLoaded", function () { loaded = true; });
  window.__lumivexFireAll = function () {
    var names = ["click", "dblclick", "mousedown", "mouseup", "mouseover", "mouseout", "mouseenter",
                 "mouseleave", "mousemove", "pointerover", "pointerdown", "focus", "blur", "focusin",
                 "focusout", "change", "input", "beforeinput", "keydown", "keyup", "keypress", "submit",
                 "reset", "select", "invalid", "load", "error", "scroll", "wheel", "contextmenu", "toggle",
                 "animationstart", "transitionend", "copy", "paste", "drag", "drop"];
    var all = document.querySelectorAll("*");
    for (var i = 0; i < all.length; i++) {
      for (var j = 0; j < names.length; j++) {
        try { all[i].dispatchEvent(new Event(names[j], { bubbles: false, cancelable: true })); } catch (e) {}
      }
      try { if (all[i].focus) all[i].focus(); } catch (e) {}
    }
    return String(all.length);
  };
  window.__lumivexReport = function () {
    Array.prototype.forEach.call(document.scripts, function (script) {
      if (/__lumivexRan/.test(script.textContent)) note("a script element holds a payload");
    });
    document.querySelectorAll("*").forEach(function (element) {
      for (var i = 0; i < element.attributes.length; i++) {
        var attribute = element.attributes[i];
        if (!/__lumivexRan/.test(attribute.value))
          continue;
        if (/^on/i.test(attribute.name))
          note("handler " + element.nodeName + " " + attribute.name + " holds a payload");
        if (/^\s*javascript:/i.test(attribute.value))
          note("address " + element.nodeName + " " + attribute.name + " runs a payload");
      }
    });
    return seen.join("\n");
  };
})();
)JS";

std::string ShellWord(const std::string& text)
{
    // Inside single quotes the shell takes every character literally except the quote itself. That
    // one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Renders the hostile device through the host and loads each written page with the detector. Answers
// the failures found.
std::vector<std::string> CheckHostileDevice(Browser& browser, const std::string& host, const fs::path& out)
{
    std::vector<std::string> failures;
    const fs::path device = out / "hostile-device";
    const fs::path pages = out / "hostile-pages";
    // Pages from an earlier run would otherwise be loaded too, and could make a payload count as
    // reached.
    fs::remove_all(pages);
    const std::vector<HostilePayload> payloads = WriteHostileDevice(device);
    const fs::path log = out / "hostile-render.log";
    const std::string command = ShellWord(host) + " render " + ShellWord(device.string()) + " --out " +
                                ShellWord(pages.string()) + " > " + ShellWord(log.string()) + " 2>&1";
    // Without pages there is nothing to load, so the check ends here, with the host's log as part
    // of the failure.
    if (std::system(command.c_str()) != 0) {
        std::string text;
        ReadFile(log, text);
        failures.push_back("the host did not render the hostile device: " + text);
        return failures;
    }
    std::vector<fs::path> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(pages)) {
        if (entry.path().extension() == ".html")
            written.push_back(entry.path());
    }
    // The order of a directory listing is not fixed; sorting gives the same order of failures in
    // every run.
    std::sort(written.begin(), written.end());
    // A failure is noted, but the pages that do exist are still checked.
    if (written.size() < 2)
        failures.push_back("the host wrote no pages of the hostile device");

    // Takes effect for documents loaded from now on, so it has to come before the first
    // navigation. The identifier in the answer is needed to take the detector out again.
    const std::optional<JsonValue> detector =
        browser.Call("Page.addScriptToEvaluateOnNewDocument", "{\"source\":" + JsonValue::Quote(kDetector) + "}");
    std::string everything;
    for (const fs::path& page : written) {
        std::string text;
        ReadFile(page, text);
        // Collected before the page is loaded, so whether a payload reached a page is judged from
        // the files, even for a page that fails to load.
        everything += text;
        browser.Call("Page.navigate", "{\"url\":" + JsonValue::Quote(FileUrl(page)) + "}");
        if (!browser.WaitForEvent("Page.loadEventFired")) {
            failures.push_back(page.filename().string() + ": did not load");
            continue;
        }
        // Sends many kinds of event to each element, so a handler that came in with a text runs
        // without a user's action.
        Evaluate(browser, "window.__lumivexFireAll ? __lumivexFireAll() : ''");
        // Gives work that ends later, such as a picture's error event or a short timer, time to
        // run before the report is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // If the detector was not installed, its missing report function turns into a failure line
        // of its own.
        const std::string seen = Evaluate(browser, "window.__lumivexReport ? __lumivexReport() : 'no detector'");
        std::istringstream lines(seen);
        // An empty report has no lines and so adds no failure.
        for (std::string line; std::getline(lines, line);)
            failures.push_back(page.filename().string() + ": " + line);
    }
    // The pages checked after these get no detector: its window.external would stand in for the pages' own.
    if (const JsonValue* identifier = detector ? detector->Find("result.identifier") : nullptr)
        browser.Call("Page.removeScriptToEvaluateOnNewDocument", "{\"identifier\":" + JsonValue::Quote(identifier->Text()) + "}");
    size_t reached = 0;
    for (const HostilePayload& payload : payloads) {
        // The call holds no character that HTML escaping changes, so it is found in escaped text
        // as well. The closing bracket keeps numbers apart: "__lumivexRan(1)" does not match
        // "__lumivexRan(12)".
        const bool found = everything.find(payload.Call()) != std::string::npos;
        reached += found ? 1 : 0;
        // A payload marked as shown must turn up, or the check would prove nothing about it. For
        // the others it is just printed whether they did.
        if (payload.shown && !found)
            failures.push_back("payload " + std::to_string(payload.number) + " (" + payload.where + ") reached no page");
        else if (!payload.shown)
            std::cout << "hostile device: payload " << payload.number << " (" << payload.where << ") "
                      << (found ? "reached a page" : "is shown on no page") << "\n";
    }
    std::cout << "hostile device: " << written.size() << " pages, " << reached << " of " << payloads.size()
              << " payloads on a page, " << failures.size() << " failures\n";
    return failures;
}

// A display the host drew into a sample page, looked at in the browser and photographed.
struct DrawnDisplay {
    const char* device;  // below examples/
    const char* kind;    // "graph", "chart", "bar"
    const char* object;  // the OBJECT's id
    const char* shot;    // the screenshot's name
};

// The first two entries name the same device, which is rendered once for both. A new entry needs
// an OBJECT id that exists in the sample device.
constexpr DrawnDisplay kDrawnDisplays[] = {
    {"flow-meter", "graph", "500", "host-flow-meter-graph"},
    {"flow-meter", "chart", "400", "host-flow-meter-chart"},
    {"valve-positioner", "bar", "56", "host-valve-positioner-bar"},
};

// Run in the loaded page: the display is laid out at a readable size, a plot has its axes with titles and
// lines inside its drawing area, a bar its level inside its track. Answers the failures, one a line.
const char* const kDisplayCheck = R"JS(
(function (kind, object) {
  var fails = [];
  var display = document.querySelector('.lumivex-display.lumivex-' + kind + '[data-object="' + object + '"]');
  if (!display) return 'no drawn ' + kind + ' ' + object;
  var box = display.getBoundingClientRect();
  if (box.width < 300 || box.height < 60) fails.push(kind + ' laid out at ' + box.width + 'x' + box.height);
  if (kind === 'bar') {
    var track = display.querySelector('rect.track'), level = display.querySelector('rect.level');
    if (!track || !level) return 'bar without track or level';
    var t = track.getBoundingClientRect(), l = level.getBoundingClientRect();
    if (l.width <= 0 || l.height <= 0 || l.left < t.left - 1 || l.right > t.right + 1) fails.push('level outside its track');
  } else {
    var svg = display.querySelector('svg.plot');
    if (!svg) return kind + ' without a plot';
    var s = svg.getBoundingClientRect();
    if (s.width < 400) fails.push('plot only ' + s.width + ' px wide');
    var titles = svg.querySelectorAll('.axis-title');
    if (titles.length < 2) fails.push('plot with ' + titles.length + ' axis titles');
    for (var i = 0; i < titles.length; i++) {
      if (!titles[i].textContent.trim()) fails.push('an axis without a title');
      var r = titles[i].getBoundingClientRect();
      if (r.height < 8) fails.push('axis title too small to read: ' + titles[i].textContent);
    }
    var series = svg.querySelectorAll('.series');
    if (!series.length) fails.push('plot without a line');
    for (var j = 0; j < series.length; j++) {
      var b = series[j].getBoundingClientRect();
      if (b.left < s.left - 1 || b.right > s.right + 1 || b.top < s.top - 1 || b.bottom > s.bottom + 1)
        fails.push('a line outside its plot');
    }
    if (!display.querySelector('.legend li')) fails.push('plot without a legend');
  }
  return fails.join('\n');
})
)JS";

// Renders sample devices through the host and checks the displays it drew in their pages; answers the
// failures found.
std::vector<std::string> CheckDrawnDisplays(Browser& browser, const std::string& host, const fs::path& source,
                                            const fs::path& out, std::map<std::string, fs::path>& rendered)
{
    std::vector<std::string> failures;
    for (const DrawnDisplay& drawn : kDrawnDisplays) {
        const std::string label = std::string(drawn.device) + " " + drawn.kind + " " + drawn.object;
        // The map keeps the folder of each device already rendered, and the caller passes it on to
        // CheckPageNavigation. A failed rendering is not entered, so the device's next display
        // tries again.
        if (!rendered.count(drawn.device)) {
            const fs::path pages = out / (std::string("host-") + drawn.device);
            const fs::path log = out / (std::string("host-") + drawn.device + ".log");
            const std::string command = ShellWord(host) + " render " + ShellWord((source / "examples" / drawn.device).string()) +
                                        " --out " + ShellWord(pages.string()) + " > " + ShellWord(log.string()) + " 2>&1";
            if (std::system(command.c_str()) != 0) {
                failures.push_back("the host did not render " + std::string(drawn.device) + " (see " + log.string() + ")");
                continue;
            }
            rendered[drawn.device] = pages;
        }
        // For the first entry this is lumivex-graph" data-object="500". It finds the page in the
        // files without loading each one, and relies on the host writing the class last and
        // data-object straight after it.
        const std::string marker = std::string("lumivex-") + drawn.kind + "\" data-object=\"" + drawn.object + "\"";
        fs::path page;
        for (const fs::directory_entry& entry : fs::directory_iterator(rendered[drawn.device])) {
            std::string text;
            // If more than one page holds the display, the last one listed is used.
            if (entry.path().extension() == ".html" && ReadFile(entry.path(), text) && text.find(marker) != std::string::npos)
                page = entry.path();
        }
        if (page.empty()) {
            failures.push_back(label + ": no page shows it");
            continue;
        }
        browser.Call("Page.navigate", "{\"url\":" + JsonValue::Quote(FileUrl(page)) + "}");
        if (!browser.WaitForEvent("Page.loadEventFired")) {
            failures.push_back(label + ": " + page.filename().string() + " did not load");
            continue;
        }
        // kDisplayCheck is a function in brackets, so adding the arguments makes it a call. The
        // quoted JSON strings are valid script strings too.
        const std::string found = Evaluate(browser, std::string(kDisplayCheck) + "(" + JsonValue::Quote(drawn.kind) + ", " +
                                                        JsonValue::Quote(drawn.object) + ")");
        std::istringstream lines(found);
        for (std::string line; std::getline(lines, line);)
            failures.push_back(label + ": " + line);
        const fs::path shot = out / (std::string(drawn.shot) + ".png");
        // Taken even when the checks above found failures, so the picture shows what they complain
        // about.
        if (Screenshot(browser, shot))
            std::cout << "screenshot: " << shot.string() << "\n";
        else
            failures.push_back(label + ": no screenshot");
    }
    return failures;
}

std::vector<std::string> Words(const std::string& line);

// Run in a loaded page: scrolls the element that calls the event into view and answers its centre, or "".
const char* const kCentreOfCall = R"JS(
(function (call) {
  var all = document.querySelectorAll('[onclick]');
  for (var i = 0; i < all.length; i++) {
    if (all[i].getAttribute('onclick') !== call) continue;
    all[i].scrollIntoView({ block: 'center', inline: 'nearest' });
    var box = all[i].getBoundingClientRect();
    if (box.width > 0 && box.height > 0)
      return Math.round(box.left + Math.min(box.width / 2, 20)) + ' ' + Math.round(box.top + box.height / 2);
  }
  return '';
})
)JS";

// The saved page the host's navigation script opens for a menu id, or "".
std::string NavigationTarget(const std::string& script, const std::string& id)
{
    // For id 50 the key is "50": " with its quotes, and the text up to the next quote is the
    // answer. The opening quote keeps 50 from matching 150. This relies on the script having one
    // space after the colon.
    const std::string key = "\"" + id + "\": \"";
    const size_t at = script.find(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    const size_t end = script.find('"', start);
    return end == std::string::npos ? "" : script.substr(start, end - start);
}

// In a page the host saved, with no control behind it: a click on a group button opens the saved page of
// its menu, and that page links back to the index. Answers the failures found.
std::vector<std::string> CheckPageNavigation(Browser& browser, const std::map<std::string, fs::path>& rendered)
{
    // These two pieces around an id make up the whole onclick text. The same text is searched for
    // in the files and compared in the loaded page.
    const std::string callStart = "window.external.CallEventHandler(";
    const std::string callEnd = ", 'NavigateTo')";
    // Looks through the pages for the first button that can be clicked, tries that one and
    // returns. One navigation stands for all, so the remaining devices and pages are not visited.
    for (const auto& [device, folder] : rendered) {
        std::string script;
        if (!ReadFile(folder / "navigation.js", script))
            return {device + ": the host wrote no navigation.js"};
        std::vector<fs::path> pages;
        // rfind with position 0 tests for the beginning of the name, so index.html and other files
        // are left out.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".html" && entry.path().filename().string().rfind("page-", 0) == 0)
                pages.push_back(entry.path());
        std::sort(pages.begin(), pages.end());
        for (const fs::path& page : pages) {
            std::string text;
            ReadFile(page, text);
            for (size_t at = text.find(callStart); at != std::string::npos; at = text.find(callStart, at + 1)) {
                const size_t idStart = at + callStart.size();
                const size_t idEnd = text.find(callEnd, idStart);
                // The digits must run right up to the closing piece. For a call of another event,
                // callEnd is found only in some later call; the first character that is not a
                // digit then lies before it, and the call is skipped.
                if (idEnd == std::string::npos || idEnd == idStart ||
                    text.find_first_not_of("0123456789", idStart) != idEnd)
                    continue;
                const std::string id = text.substr(idStart, idEnd - idStart);
                const std::string target = NavigationTarget(script, id);
                // Without a saved page there is nothing to open, and a button leading to its own
                // page could not show that the click changed anything.
                if (target.empty() || target == page.filename().string())
                    continue;
                const std::string label = device + " " + page.filename().string() + " button " + id;
                browser.Call("Page.navigate", "{\"url\":" + JsonValue::Quote(FileUrl(page)) + "}");
                if (!browser.WaitForEvent("Page.loadEventFired"))
                    return {label + ": the page did not load"};
                // The script answers "x y" for a visible element and "" otherwise, so two words
                // mean there is a spot to click.
                const std::vector<std::string> spot = Words(Evaluate(
                    browser, std::string(kCentreOfCall) + "(" + JsonValue::Quote(callStart + id + callEnd) + ")"));
                if (spot.size() != 2)
                    continue;  // not a visible element: try the next one
                const double x = std::atof(spot[0].c_str());
                const double y = std::atof(spot[1].c_str());
                if (!Mouse(browser, "mouseMoved", x, y, 0) || !Mouse(browser, "mousePressed", x, y, 1) ||
                    !Mouse(browser, "mouseReleased", x, y, 1))
                    return {label + ": the click failed"};
                // The load of the page itself was taken out by the wait above, so this one can be
                // satisfied only by a load that follows it.
                if (!browser.WaitForEvent("Page.loadEventFired"))
                    return {label + ": the click opened no page"};
                // Just the file name is left, which is the form NavigationTarget answers.
                const std::string landed = Evaluate(browser, "location.pathname.replace(/^.*\\//, '')");
                std::vector<std::string> failures;
                if (landed != target)
                    failures.push_back(label + ": landed on '" + landed + "', not " + target);
                if (Evaluate(browser, "document.querySelector('a[href=\"index.html\"]') ? 'yes' : 'no'") != "yes")
                    failures.push_back(label + ": " + target + " has no link back to index.html");
                std::cout << "navigated: " << label << " -> " << landed << "\n";
                // An empty list here means that the button worked.
                return failures;
            }
        }
    }
    // Reached when no button qualified. This counts as a failure, as otherwise the check could
    // pass without a single click.
    return {"no sample page has a group button that leads to another saved page"};
}

std::vector<std::string> Words(const std::string& line)
{
    // Splits at any run of white space; an empty line gives no words, which the callers test for.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

int Run(const std::string& chromium, const fs::path& source, const fs::path& out, const std::string& host,
        const std::string& statusPageMaker)
{
    fs::create_directories(out);
    // Done before the browser starts, so a missing page or a failing stylesheet is reported
    // without launching it.
    if (!WriteHarness(source, out, statusPageMaker))
        return 1;
    const fs::path profile = out / "profile";
    // Settings or a lock left in the profile by a run that was cut short must not affect this one.
    fs::remove_all(profile);
    Browser browser;
    if (!browser.Start(chromium, profile, out / "chromium.log")) {
        std::cerr << "cannot start " << chromium << "\n";
        return 1;
    }
    // The first command, and so the point where a browser that could not be executed shows up:
    // Start knows only that the fork worked.
    std::optional<JsonValue> created = browser.Call("Target.createTarget", "{\"url\":\"about:blank\"}");
    const JsonValue* target = created ? created->Find("result.targetId") : nullptr;
    if (!target) {
        std::cerr << "FAIL browser: no page (is " << chromium << " installed? see " << (out / "chromium.log") << ")\n";
        return 1;
    }
    // With flatten, messages of the page travel on the same pipe and are told apart by their
    // sessionId, the form in which Call writes them.
    std::optional<JsonValue> attached =
        browser.Call("Target.attachToTarget", "{\"targetId\":" + JsonValue::Quote(target->Text()) + ",\"flatten\":true}");
    const JsonValue* session = attached ? attached->Find("result.sessionId") : nullptr;
    if (!session) {
        std::cerr << "FAIL browser: cannot attach to the page\n";
        return 1;
    }
    browser.UseSession(session->Text());
    // Both have to be on before the navigation: Runtime reports script exceptions, and Page sends
    // the load event that the wait below needs.
    browser.Call("Runtime.enable");
    browser.Call("Page.enable");
    // Fixes size and scale, so positions and screenshots do not depend on the machine's screen.
    browser.Call("Emulation.setDeviceMetricsOverride",
                 "{\"width\":" + std::to_string(kViewportWidth) + ",\"height\":" + std::to_string(kViewportHeight) +
                     ",\"deviceScaleFactor\":1,\"mobile\":false}");
    browser.Call("Page.navigate", "{\"url\":" + JsonValue::Quote(FileUrl(out / "harness.html")) + "}");
    if (!browser.WaitForEvent("Page.loadEventFired")) {
        std::cerr << "FAIL browser: the base page did not load\n";
        return 1;
    }

    const auto until = Clock::now() + kWholeRunLimit;
    std::vector<std::string> driverFailures;
    for (;;) {
        if (Clock::now() > until) {
            driverFailures.push_back("the checks did not finish in time");
            break;
        }
        // The harness answers one action at a time as words, such as "click 120 340", "key Tab" or
        // "done". It is asked again after the action was carried out, so its next step can look at
        // the effect.
        const std::string action = Evaluate(browser, "typeof Harness === 'object' ? Harness.next() : 'error no harness'");
        const std::vector<std::string> words = Words(action);
        // Without a usable answer the harness may never say "done", so the loop ends. An action
        // that fails is noted further down, and the loop goes on.
        if (words.empty() || words[0] == "error") {
            driverFailures.push_back("harness: " + (action.empty() ? std::string("no answer") : action));
            break;
        }
        if (words[0] == "done")
            break;
        bool ok = true;
        if ((words[0] == "move" || words[0] == "click") && words.size() == 3) {
            const double x = std::atof(words[1].c_str());
            const double y = std::atof(words[2].c_str());
            // A click moves the pointer first, as a hand would, so the page sees the hover before
            // the press.
            ok = Mouse(browser, "mouseMoved", x, y, 0);
            if (ok && words[0] == "click")
                ok = Mouse(browser, "mousePressed", x, y, 1) && Mouse(browser, "mouseReleased", x, y, 1);
        } else if (words[0] == "key" && words.size() == 2) {
            ok = Key(browser, words[1]);
        } else if (words[0] == "wait" && words.size() == 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(words[1].c_str())));
        } else if (words[0] == "screenshot" && words.size() == 2) {
            const fs::path shot = out / (words[1] + ".png");
            ok = Screenshot(browser, shot);
            if (ok)
                std::cout << "screenshot: " << shot.string() << "\n";
        } else {
            // Unknown words end here, and so do known ones with the wrong number of arguments.
            ok = false;
        }
        if (!ok)
            driverFailures.push_back("action failed: " + action);
    }

    // Has to be read before the host checks, which navigate away from the harness page and so lose
    // the Harness object and its results.
    const std::string report = Evaluate(browser, "typeof Harness === 'object' ? Harness.report() : ''");
    std::cout << report;
    // Covers the exceptions collected so far, before any page of the host was loaded.
    for (const std::string& exception : browser.Exceptions())
        driverFailures.push_back("script exception: " + exception);
    if (!host.empty()) {
        for (const std::string& failure : CheckHostileDevice(browser, host, out))
            driverFailures.push_back("hostile device: " + failure);
        // Taken after the hostile device, so exceptions on its pages are not counted as failures;
        // the detector's report judges those pages.
        const size_t exceptionsBefore = browser.Exceptions().size();
        std::map<std::string, fs::path> rendered;
        for (const std::string& failure : CheckDrawnDisplays(browser, host, source, out, rendered))
            driverFailures.push_back("drawn displays: " + failure);
        // Uses the folders that CheckDrawnDisplays entered into rendered, so it has to run after
        // it.
        for (const std::string& failure : CheckPageNavigation(browser, rendered))
            driverFailures.push_back("page navigation: " + failure);
        // Covers the pages of both checks above, the drawn displays and the navigation.
        for (size_t i = exceptionsBefore; i < browser.Exceptions().size(); ++i)
            driverFailures.push_back("drawn displays: script exception: " + browser.Exceptions()[i]);
    }
    for (const std::string& failure : driverFailures)
        std::cout << "FAIL driver: " << failure << "\n";
    browser.Call("Browser.close");
    browser.Stop();
    // Comes after Stop, when the browser process is gone and can no longer write into the folder.
    fs::remove_all(profile);
    // Both sides must agree: no failure on this side, and a line in the harness's report that
    // begins with RESULT PASS. An empty report therefore fails.
    const bool passed = driverFailures.empty() && report.find("\nRESULT PASS") != std::string::npos;
    std::cout << (passed ? "browser check passed\n" : "browser check FAILED\n");
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    // Wrong usage ends with 2, while a failed check ends with 1, so a caller can tell them apart.
    if (!options.count("--chromium") || !options.count("--source") || !options.count("--out")) {
        std::cerr << "usage: browser_check --chromium PATH --source DIR --out DIR [--host LUMIVEX] [--status-page MAKER]\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);  // a browser that dies must not take the check with it
    // An option not given is created as an empty string by the lookup, and Run and WriteHarness
    // take an empty host or maker as "leave that part out".
    return Run(options["--chromium"], options["--source"], options["--out"], options["--host"], options["--status-page"]);
}
