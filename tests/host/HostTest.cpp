/*
 * Runs the built lumivex program through the shell and judges it from outside: by its exit code,
 * by its joined output and by the files it leaves. The tests hand it sample devices from the
 * source tree or small device.xml and menu.xml files written on the spot, and have it write into a
 * scratch folder that the fixture removes before and after a test. Exit code 0 stands for success,
 * 1 for a device or value that could not be taken and 2 for a wrong command line. The tests of the
 * set command work on a copy of a sample, because accepted values are stored in the device folder
 * itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The exit code stays -1 when the program could not be started or did not exit normally, so such a
// run can't pass for one of the codes 0, 1 or 2 that the tests expect.
struct ProgramRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Makes one shell word of any text. Inside single quotes the shell takes everything literally
// except the quote itself, so that one closes the word, adds an escaped quote and opens it again:
// a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The arguments go to the shell as they are, so that a test can pass several words at once. A
// caller must therefore put Quoted around any path, or a space in the temporary folder's name
// would split it.
ProgramRun Lumivex(const std::string& arguments)
{
    ProgramRun run;
    const std::string command = Quoted(LUMIVEX_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    // The pipe is emptied to its end before pclose waits for the program. Waiting first could
    // hang: a program with more output than the pipe holds would block on writing. Appending by
    // length also keeps zero bytes.
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    // The status from pclose is a wait status, not the exit code. The code can be taken from it
    // after a normal exit only.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The environment variable wins over the path compiled in, so a built test can be pointed at a
// source tree in another place.
std::string Source(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

// Reads in binary, so pictures can be compared byte for byte. A file that can't be opened gives an
// empty string and no error; a test that looks for the absence of a text needs another check that
// the file was there.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives a test its own output path. The process id and the test's name are both part of it, so
// tests that run at the same time in several processes don't delete each other's files.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = fs::temp_directory_path() /
              ("lumivex-host-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left; a path that doesn't exist
        // is no error here. The folder is not created, so a test that writes into it first has to
        // call create_directories, while render has to make its own output folder.
        fs::remove_all(out);
    }
    void TearDown() override { fs::remove_all(out); }
    fs::path out;
};

TEST_F(HostTest, HelpListsTheCommands)
{
    const ProgramRun help = Lumivex("--help");
    EXPECT_EQ(0, help.exitCode);
    EXPECT_NE(std::string::npos, help.output.find("lumivex render DEVICE [--function ID] [--out DIR]"));
    EXPECT_NE(std::string::npos, help.output.find("default: the device's first function"));
    EXPECT_NE(std::string::npos, help.output.find("--language LCID"));
    EXPECT_NE(std::string::npos, help.output.find("lumivex set DEVICE NAME=VALUE... [--function ID]"));
    EXPECT_NE(std::string::npos, help.output.find("dialog.txt"));
}

TEST_F(HostTest, BadCommandLinesSayWhatIsWrong)
{
    struct Case {
        std::string arguments;
        std::string says;
    };
    // The folder 'a' doesn't exist, yet the expected complaint is about the options and the code
    // is 2, not the 1 of a missing device. So the command line must be checked in full before the
    // device is looked for. For the language, 0 is refused, 70000 is too large for 16 bits, and 0x
    // has a prefix but no digits.
    const Case cases[] = {
        {"", "no command given"},
        {"draw x", "unknown command 'draw'"},
        {"render", "render needs a DEVICE folder"},
        {"render a b", "more than one device given"},
        {"render a --function", "--function needs a value"},
        {"render a --function one", "--function takes a function id"},
        {"render a --colour red", "unknown option '--colour'"},
        {"render a --language", "--language needs a value"},
        {"render a --language deutsch", "--language takes a language id"},
        {"render a --language 0", "--language takes a language id"},
        {"render a --language 70000", "--language takes a language id"},
        {"render a --language 0x", "--language takes a language id"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Lumivex(c.arguments);
        EXPECT_EQ(2, run.exitCode) << c.arguments;
        EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.arguments << "\n" << run.output;
    }
}

// A device that can't be rendered ends with code 1 and a message for the user that names the
// cause. The devices are written first, one folder for a fault, and then rendered in one loop.
TEST_F(HostTest, BadDevicesAreNamedClearly)
{
    const fs::path devices = out / "devices";
    fs::create_directories(devices / "empty");
    fs::create_directories(devices / "broken-menu");
    std::ofstream(devices / "broken-menu" / "device.xml")
        << "<Device name=\"Broken\"><MenuDocument file=\"menu.xml\"/><Function id=\"1\" name=\"MenuDisplay\"/></Device>";
    std::ofstream(devices / "broken-menu" / "menu.xml") << "<MENU ID=\"0\"><ITEM></MENU>";
    fs::create_directories(devices / "broken-file");
    std::ofstream(devices / "broken-file" / "device.xml") << "<Device><Gadget/></Device>";
    fs::create_directories(devices / "empty-menu");
    std::ofstream(devices / "empty-menu" / "device.xml")
        << "<Device name=\"Empty\"><MenuDocument file=\"menu.xml\"/><Function id=\"1\" name=\"MenuDisplay\"/></Device>";
    // Writing an empty text still creates the file. This is the case of a menu document that
    // exists with no content, which gets a different message from a missing file.
    std::ofstream(devices / "empty-menu" / "menu.xml") << "";
    fs::create_directories(devices / "deep-menu");
    std::ofstream(devices / "deep-menu" / "device.xml")
        << "<Device name=\"Deep\"><MenuDocument file=\"menu.xml\"/><Function id=\"1\" name=\"MenuDisplay\"/></Device>";
    {
        // The stream lives in a block of its own so that it is closed, and its buffer written out,
        // before the program reads the file. The 300 nested menus exceed the parser's 256 levels,
        // so this document fails in the parser and doesn't get as far as the control's own limit
        // of 128.
        std::ofstream deep(devices / "deep-menu" / "menu.xml");
        for (int i = 0; i < 300; ++i)
            deep << "<MENU ID=\"" << i << "\">";
        for (int i = 0; i < 300; ++i)
            deep << "</MENU>";
    }

    // Menu documents one step beyond the control's limits (README, "Limits").
    const auto menuDevice = [&devices](const std::string& name, const std::string& menu) {
        fs::create_directories(devices / name);
        std::ofstream(devices / name / "device.xml")
            << "<Device name=\"" << name << "\"><MenuDocument file=\"menu.xml\"/><Function id=\"1\" name=\"MenuDisplay\"/></Device>";
        std::ofstream(devices / name / "menu.xml") << menu;
    };
    {
        std::string open;
        std::string close;
        // MENU and ITEM take turns, and each end tag is put in front of the earlier ones, so the
        // tags close in reverse order. 130 levels are within the parser's 256 but above the
        // control's 128, so this document is well-formed and refused for its depth.
        for (int level = 0; level < 130; ++level) {
            const std::string element = level % 2 == 0 ? "MENU" : "ITEM";
            open += "<" + element + ">";
            close = "</" + element + ">" + close;
        }
        menuDevice("nested-menu", open + close);
        // One character more than the 65536 allowed in a single text. The document as a whole
        // stays far below the limit for its total length.
        menuDevice("long-text", "<MENU ID=\"0\" label=\"" + std::string(65537, 'x') + "\"/>");
        // The start tag has 13 characters and the end tag 7, which is the 20 taken off. Together
        // with the spaces the document has exactly 33554433 characters, one more than the limit.
        // Changing the tags means changing the 20 as well.
        menuDevice("huge-menu", "<MENU ID=\"0\">" + std::string(33554433 - 20, ' ') + "</MENU>");
    }

    struct Case {
        std::string device;
        std::string arguments;
        std::string says;
    } cases[] = {
        {"nested-menu", "", "is refused: its elements nest 130 levels deep; the control takes at most 128"},
        {"long-text", "", "is refused: it has a text of 65537 characters; the control takes at most 65536 in one text"},
        {"huge-menu", "", "is refused: it has 33554433 characters; the control takes at most 33554432"},
        {"missing", "", "no device folder"},
        {"empty", "", "no device file"},
        {"broken-file", "", "does not load"},
        {"broken-menu", "", "is not well-formed (line 1"},
        {"empty-menu", "", "menu.xml' that '" + (devices / "empty-menu" / "device.xml").string() + "' names is empty"},
        {"deep-menu", "", "the elements nest deeper than 256 levels, the most the parser takes"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Lumivex("render " + Quoted((devices / c.device).string()) + " --out " + Quoted((out / "o").string()));
        EXPECT_EQ(1, run.exitCode) << c.device;
        EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.device << "\n" << run.output;
        // The parser's own error names begin with XML_PARSE; the message must explain the failure
        // without passing them on.
        EXPECT_EQ(std::string::npos, run.output.find("XML_PARSE")) << c.device << "\n" << run.output;
    }
    // The number 99 is a valid function id on the command line, so this is a fault of the choice
    // for this device and ends with 1, not 2. The message goes on to list what the device does
    // offer.
    const ProgramRun unknownFunction =
        Lumivex("render " + Quoted(Source("examples/pressure-transmitter")) + " --function 99 --out " + Quoted((out / "o").string()));
    EXPECT_EQ(1, unknownFunction.exitCode);
    EXPECT_NE(std::string::npos, unknownFunction.output.find("has no function 99 (it offers 1 Online Parameterize"))
        << unknownFunction.output;
}

TEST_F(HostTest, VerboseSaysWhereTheControlsFailureBegan)
{
    // A menu document that names a schema the frame's folder lacks: well-formed, but the control cannot take it.
    const fs::path device = out / "devices" / "unknown-schema";
    fs::create_directories(device);
    std::ofstream(device / "device.xml")
        << "<Device name=\"Schema\"><MenuDocument file=\"menu.xml\"/><Function id=\"1\" name=\"MenuDisplay\"/></Device>";
    std::ofstream(device / "menu.xml") << "<MENU ID=\"0\" xmlns=\"x-schema:Nowhere.xml\"><ITEM><MENU ID=\"1\"/></ITEM></MENU>";
    const std::string command = "render " + Quoted(device.string()) + " --out " + Quoted((out / "o").string());

    // The same command runs twice, first plain and then with --verbose. Both must fail with the
    // same error code, and just the second may tell the source file and line where the failure
    // arose.
    const ProgramRun quiet = Lumivex(command);
    EXPECT_EQ(1, quiet.exitCode);
    EXPECT_NE(std::string::npos, quiet.output.find("handing the device's menu document to the control failed (0x80004005)"))
        << quiet.output;
    EXPECT_EQ(std::string::npos, quiet.output.find("the failure began at"));

    const ProgramRun verbose = Lumivex(command + " --verbose");
    EXPECT_EQ(1, verbose.exitCode);
    EXPECT_NE(std::string::npos, verbose.output.find("the failure began at "));
    EXPECT_NE(std::string::npos, verbose.output.find(".cpp:")) << verbose.output;
    // The line break after the code shows that the code ends its line, so nothing is joined on
    // behind it.
    EXPECT_NE(std::string::npos, verbose.output.find("(0x80004005)\n")) << verbose.output;
}

TEST_F(HostTest, RenderWritesEveryPageOfASampleDevice)
{
    const ProgramRun run = Lumivex("render " + Quoted(Source("examples/pressure-transmitter")) + " --out " + Quoted(out.string()));
    // The registry the module was registered in is kept beside the pages in any case.
    const std::string registry = ReadAll(out / "registry.txt");
    // The registry is checked before the exit code is asserted, because it must be there even when
    // the render fails. An assertion placed first would end the test and skip these two checks.
    EXPECT_NE(std::string::npos, registry.find("lumivex-registry 1"));
    EXPECT_NE(std::string::npos, registry.find("VarnhelLumivex.LumivexCtrl"));
    ASSERT_EQ(0, run.exitCode) << run.output;

    const std::string tree = ReadAll(out / "tree.txt");
    const std::string index = ReadAll(out / "index.html");
    ASSERT_FALSE(tree.empty());
    // The tree file has one line for a menu and the render writes one page for a menu, so the line
    // count must equal the page count further down. The last line needs its line break to be
    // counted.
    size_t treeLines = 0;
    for (char c : tree)
        treeLines += c == '\n';
    size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        // The same folder also holds the index, the tree and the registry; the name's prefix tells
        // the pages from them.
        if (name.rfind("page-", 0) != 0)
            continue;
        ++pages;
        const std::string page = ReadAll(entry.path());
        // Position 0 means that the page begins with the document type, not merely that it
        // contains it.
        EXPECT_EQ(0u, page.find("<!DOCTYPE html>")) << name;
        EXPECT_NE(std::string::npos, page.find("<title>Lumivex</title>")) << name;
        EXPECT_NE(std::string::npos, page.find("<body")) << name;
        EXPECT_EQ(std::string::npos, page.find("res:/")) << name;  // pictures are files beside the pages
        EXPECT_NE(std::string::npos, index.find("href=\"" + name + "\"")) << name;
    }
    EXPECT_EQ(treeLines, pages);
    // Iterating a folder that doesn't exist throws, so this loop also fails the test when there is
    // no pictures folder at all.
    for (const auto& entry : fs::directory_iterator(out / "pictures"))
        EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
}

// Counts by the prefix of the name alone, whatever the extension. A list file that lies beside a
// page under the same name would be counted too; WrittenPages further down asks for .html as well.
size_t PagesIn(const fs::path& folder)
{
    size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        pages += entry.path().filename().string().rfind("page-", 0) == 0 ? 1 : 0;
    return pages;
}

// A second, smaller render into the same folder replaces what the first wrote: no page of the first stays,
// and the index names every page there is. A folder that lumivex did not write is refused untouched, and
// a marker line that leaves the folder removes nothing outside it.
TEST_F(HostTest, RenderReplacesOnlyWhatAnEarlierRenderWrote)
{
    // The order of the two devices matters: the one with more pages goes first, so that the second
    // render leaves page files over unless it removes them.
    const fs::path folder = out / "pages";
    ProgramRun run = Lumivex("render " + Quoted(Source("examples/valve-positioner")) + " --out " + Quoted(folder.string()));
    ASSERT_EQ(0, run.exitCode) << run.output;
    const size_t larger = PagesIn(folder);
    EXPECT_NE(std::string::npos, run.output.find("in this run's registry " + (folder / "registry.txt").string()))
        << run.output;
    run = Lumivex("render " + Quoted(Source("examples/pressure-transmitter")) + " --out " + Quoted(folder.string()));
    ASSERT_EQ(0, run.exitCode) << run.output;
    const size_t smaller = PagesIn(folder);
    // Guards the test's own premise. If the samples changed and the second device had as many
    // pages as the first, stale pages could no longer be noticed, so the test stops here.
    ASSERT_LT(smaller, larger);
    const std::string index = ReadAll(folder / "index.html");
    size_t links = 0;
    // Counts each link to a page by searching again one character past the last hit. As many links
    // as page files means that the index has neither lost a page nor kept one from the first
    // render.
    for (size_t at = index.find("href=\"page-"); at != std::string::npos; at = index.find("href=\"page-", at + 1))
        ++links;
    EXPECT_EQ(smaller, links);
    EXPECT_FALSE(fs::exists(folder / "pictures" / "valve.png"));  // the first device's picture went too

    // A folder with a file in it but without the marker that a render leaves. The run must fail,
    // keep notes.txt as it was and write no index either.
    const fs::path foreign = out / "foreign";
    fs::create_directories(foreign);
    std::ofstream(foreign / "notes.txt") << "mine";
    run = Lumivex("render " + Quoted(Source("examples/pressure-transmitter")) + " --out " + Quoted(foreign.string()));
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.output.find("holds files that lumivex did not write")) << run.output;
    EXPECT_EQ("mine", ReadAll(foreign / "notes.txt"));
    EXPECT_FALSE(fs::exists(foreign / "index.html"));

    std::ofstream(out / "outside.txt") << "keep";
    // The marker lists what a render wrote, and the next render removes what it names. Two lines
    // are added that lead to the same file outside, one by a relative path and one by an absolute
    // path. The stream is a temporary, so it is closed and the lines are on disk before the next
    // run.
    std::ofstream(folder / ".lumivex-render", std::ios::app) << "../outside.txt\n" << (out / "outside.txt").string() << "\n";
    run = Lumivex("render " + Quoted(Source("examples/pressure-transmitter")) + " --out " + Quoted(folder.string()));
    // The foreign lines don't make the render fail; it passes over them and finishes as usual.
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ("keep", ReadAll(out / "outside.txt"));
}

// The sample's own pictures go into the output's pictures/ folder, and the pages name them there; a
// picture path that leaves the device folder is refused.
TEST_F(HostTest, DevicePicturesAreCopiedFromInsideTheDeviceFolderOnly)
{
    ProgramRun run = Lumivex("render " + Quoted(Source("examples/valve-positioner")) + " --out " + Quoted((out / "vp").string()));
    ASSERT_EQ(0, run.exitCode) << run.output;
    for (const char* picture : {"valve.png", "wiring.png", "actuator.png"}) {
        const std::string copied = ReadAll(out / "vp" / "pictures" / picture);
        EXPECT_EQ(ReadAll(Source(std::string("examples/valve-positioner/pictures/") + picture)), copied) << picture;
        // The comparison above would also hold if both files were missing, because ReadAll gives
        // an empty string for each. The PNG signature at position 0 shows that there was a real
        // picture to copy.
        EXPECT_EQ(0u, copied.find("\x89PNG")) << picture;
    }

    // A second device is put together from the sample's files with one picture path changed to
    // lead out of the folder. It has to lie directly under the scratch folder, so that
    // ../secret.png meets the file written below.
    const fs::path device = out / "device";
    fs::create_directories(device);
    std::string text = ReadAll(Source("examples/valve-positioner/device.xml"));
    const std::string from = "path=\"pictures/wiring.png\"";
    // Without this check a sample that no longer has this path would make replace throw on a
    // position that doesn't exist, and the reason would be hard to see.
    ASSERT_NE(std::string::npos, text.find(from));
    text.replace(text.find(from), from.size(), "path=\"../secret.png\"");
    std::ofstream(device / "device.xml") << text;
    fs::copy_file(Source("examples/valve-positioner/menu.xml"), device / "menu.xml");
    fs::create_directories(device / "pictures");
    fs::copy_file(Source("examples/valve-positioner/pictures/valve.png"), device / "pictures" / "valve.png");
    // The file really exists at the place the path leads to. That it doesn't turn up in the output
    // is therefore due to the refusal and not to a missing file.
    std::ofstream(out / "secret.png") << "not for the pages";
    run = Lumivex("render " + Quoted(device.string()) + " --out " + Quoted((out / "refused").string()));
    // A refused picture is reported but doesn't fail the render: the pages are still written, and
    // the picture inside the folder is still copied.
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("'../secret.png', which is not inside the device folder")) << run.output;
    EXPECT_FALSE(fs::exists(out / "refused" / "secret.png"));
    EXPECT_FALSE(fs::exists(out / "refused" / "pictures" / "secret.png"));
    EXPECT_TRUE(fs::exists(out / "refused" / "pictures" / "valve.png"));
}

// A menu whose ID is not a number ends the tree's walk (the control shows what came before); the host
// says which menu, on which line, and how many menus the tree lacks. The menus say they are valid, so the
// renewal of the tree after the DTM's language message keeps them.
TEST_F(HostTest, AMenuIdThatIsNoNumberIsNamedWithWhatTheTreeLacks)
{
    const fs::path device = out / "device";
    fs::create_directories(device);
    std::ofstream(device / "device.xml") << ReadAll(Source("examples/pressure-transmitter/device.xml"));
    // The walk stops at the ID 'two' on the third line. The tree then lacks that menu, the menu 3
    // inside it and the menu 4 after it, which makes the 3 in the expected message. The line
    // breaks in this text count, because the message gives the line number.
    std::ofstream(device / "menu.xml")
        << "<MENU ID=\"0\" name=\"top\" label=\"Top\" validity=\"true\">\n"
           "  <ITEM><MENU ID=\"1\" name=\"first\" label=\"First\" validity=\"true\"/></ITEM>\n"
           "  <ITEM><MENU ID=\"two\" name=\"second\" label=\"Second\" validity=\"true\">\n"
           "    <ITEM><MENU ID=\"3\" name=\"inner\" label=\"Inner\" validity=\"true\"/></ITEM></MENU></ITEM>\n"
           "  <ITEM><MENU ID=\"4\" name=\"fourth\" label=\"Fourth\" validity=\"true\"/></ITEM>\n"
           "</MENU>\n";
    const std::string deviceText = ReadAll(device / "device.xml");
    // The device file is the sample's own. If it stopped naming menu.xml, the document written
    // above would not be used and the checks below would test something else.
    ASSERT_NE(std::string::npos, deviceText.find("menu.xml"));
    const ProgramRun run = Lumivex("render " + Quoted(device.string()) + " --function 4 --out " + Quoted((out / "o").string()));
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("the MENU 'second' on line 3 of the menu document has the ID 'two'"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("the tree lacks 3 menus")) << run.output;
    EXPECT_EQ(std::string::npos, ReadAll(out / "o" / "tree.txt").find("Fourth"));
}

// The DTM's language after Init: German buttons with their tooltips, status texts and runtime-error headings
// from the device's German document; the tree keeps the labels of the menu document.
TEST_F(HostTest, ALanguageGivesTheDialogAndThePagesItsTexts)
{
    // The run without a language comes first and serves as the reference: its dialog shows the
    // default texts, and its tree is compared with the German ones in the loop.
    const ProgramRun english = Lumivex("render " + Quoted(Source("examples/flow-meter")) + " --out " +
                                       Quoted((out / "en").string()));
    ASSERT_EQ(0, english.exitCode) << english.output;
    const std::string englishDialog = ReadAll(out / "en" / "dialog.txt");
    // The flow meter's menu names options: they take the place of OK, Cancel, Apply and Help.
    EXPECT_NE(std::string::npos, englishDialog.find("2     Cancel         \"Cancel\" hidden")) << englishDialog;
    EXPECT_NE(std::string::npos, englishDialog.find("4004  Option 4       \"Reset totalizer\" shown")) << englishDialog;
    EXPECT_NE(std::string::npos, englishDialog.find("state 0: \"\" tooltip \"No Method running\"")) << englishDialog;

    // The same language id twice, 0x407 being 4 * 256 + 7 = 1031, so decimal and hexadecimal
    // spelling must lead to the same result.
    for (const char* language : {"1031", "0x407"}) {
        SCOPED_TRACE(language);
        const fs::path german = out / (std::string("de-") + language);
        const ProgramRun run = Lumivex("render " + Quoted(Source("examples/flow-meter")) + " --language " +
                                       language + " --out " + Quoted(german.string()));
        ASSERT_EQ(0, run.exitCode) << run.output;
        const std::string dialog = ReadAll(german / "dialog.txt");
        EXPECT_NE(std::string::npos,
                  dialog.find("2     Cancel         \"Abbrechen\" hidden tooltip \"Schließen, ohne Änderungen zu übernehmen\""))
            << dialog;
        EXPECT_NE(std::string::npos, dialog.find("9     Help           \"Hilfe\"")) << dialog;
        EXPECT_NE(std::string::npos, dialog.find("item 1024: \"\" tooltip \"Keine Methode aktiv\"")) << dialog;
        EXPECT_NE(std::string::npos, dialog.find("state 20000: \"Methode läuft\"")) << dialog;
        // The heading has to appear in at least one page, not in all, so the loop gathers the
        // result and the check follows after it.
        bool heading = false;
        for (const auto& file : fs::directory_iterator(german)) {
            const std::string name = file.path().filename().string();
            if (name.rfind("page-", 0) == 0)
                heading = heading || ReadAll(file.path()).find(
                                         ">Laufzeitfehler: Menü kann nicht angezeigt werden</h3>") != std::string::npos;
        }
        EXPECT_TRUE(heading);
        // The whole tree file must be identical in both languages, since its labels come from the
        // menu document and not from the language texts.
        EXPECT_EQ(ReadAll(out / "en" / "tree.txt"), ReadAll(german / "tree.txt"));
    }
}

}  // namespace

namespace {

// Every sample device offline and online: the pages carry the data set's values offline and the device's
// values online (where they differ from the data set's), selected options and checked bit boxes.
// Beside a page whose graphs, charts or grids were described to the DTM lies what they were bound to; pages
// without such controls get no such file.
TEST_F(HostTest, PagesWithDisplayObjectsHaveTheirListsBeside)
{
    const ProgramRun run = Lumivex("render " + Quoted(Source("examples/flow-meter")) + " --out " + Quoted(out.string()));
    ASSERT_EQ(0, run.exitCode) << run.output;
    std::vector<std::string> lists;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        // The ending .lists.json has 11 characters. Asking for more than 11 keeps substr within
        // the name and demands something in front of the ending, which with .html must give the
        // page it belongs to.
        if (name.size() > 11 && name.substr(name.size() - 11) == ".lists.json") {
            EXPECT_TRUE(fs::exists(out / (name.substr(0, name.size() - 11) + ".html"))) << name;
            lists.push_back(ReadAll(entry.path()));
        }
    }
    ASSERT_EQ(lists.size(), 2u);
    std::string all;
    for (const std::string& text : lists)
        all += text;
    // The fragments are searched in both lists joined together, because a folder is read in no
    // fixed order. A doubled backslash in the source is one in the file, so the four before
    // valuesXY stand for two there, which is how JSON writes a single one.
    for (const char* fragment : {
             "{\"name\": \"flow_trend\", \"parent\": null,",
             "{\"name\": \"volume_source\", \"parent\": \"flow_trend\",",
             "\"chart_type\": \"STRIP\"",
             "\"emphasis\": true",
             "{\"name\": \"profile_graph\", \"parent\": null,",
             "\"XAxis_min\": -50",
             "{\"name\": \"YT_Y_profile_yt\", \"parent\": \"profile_yt\",",
             "\"references\": [1120, 1121, 1122]",
             "\"references\": [\"reference_xy\\\\valuesXY\\\\0\"",
             "{\"name\": \"1_Correction\", \"parent\": \"calibration_grid\",",
         })
        EXPECT_NE(std::string::npos, all.find(fragment)) << fragment;
}

// Renders a device under one function at a time and looks for values that tell the data set from
// the device. The same sample appears with two functions, so a render that mixed the two sources
// up would show the wrong numbers.
TEST_F(HostTest, RenderedPagesShowTheDataSetOfflineAndTheDeviceOnline)
{
    const struct {
        const char* device;
        int function;
        std::vector<std::string> shown;
        const char* checkedBox;  // the NAME of a bit check box shown checked, or null
    } cases[] = {
        {"valve-positioner", 2, {"name=\"upper_limit\"", "value=\"95\"", "<option value=\"0\" selected>"}, nullptr},
        {"valve-positioner", 1, {"value=\"54.8\"", "<option value=\"1\" selected>Falling"}, nullptr},
        {"flow-meter", 3, {"value=\"0.8\"", "<option value=\"1\" selected>l/min"}, nullptr},
        {"flow-meter", 2, {"value=\"12.75\"", "value=\"3460\""}, "alarm_enable"},
        {"pressure-transmitter", 2, {"value=\"PT-100-01\"", "value=\"0.5\"", "<option value=\"0\" selected>bar"},
         nullptr},
        {"pressure-transmitter", 1, {"value=\"1.75\""}, nullptr},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.device) + " function " + std::to_string(c.function);
        // The cases share one output path. Starting from nothing keeps the pages of the case
        // before from supplying a fragment that this one lacks.
        fs::remove_all(out);
        const ProgramRun run = Lumivex("render " + Quoted(Source(std::string("examples/") + c.device)) + " --function " +
                                       std::to_string(c.function) + " --out " + Quoted(out.string()));
        ASSERT_EQ(0, run.exitCode) << label << "\n" << run.output;
        std::string pages;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().filename().string().rfind("page-", 0) == 0)
                pages += ReadAll(entry.path());
        }
        for (const std::string& fragment : c.shown)
            EXPECT_NE(std::string::npos, pages.find(fragment)) << label << ": " << fragment;
        if (c.checkedBox != nullptr) {
            // Cuts the one tag out of the page: from the name back to the nearest "<input", then
            // forward to the next '>'. Without this a checked attribute of some other box on the
            // page could satisfy the test.
            const size_t name = pages.find(std::string("name=\"") + c.checkedBox + "\"");
            ASSERT_NE(std::string::npos, name) << label;
            const size_t start = pages.rfind("<input", name);
            const std::string tag = pages.substr(start, pages.find('>', name) - start);
            EXPECT_NE(std::string::npos, tag.find("type=\"checkbox\"")) << tag;
            // The space in front makes it an attribute of its own and not the end of another word.
            EXPECT_NE(std::string::npos, tag.find(" checked")) << tag;
        }
    }
}

}  // namespace

namespace {

// The written pages of a render, by file name.
std::map<std::string, std::string> WrittenPages(const fs::path& folder)
{
    // A map keeps the pages in the order of their names, so a search through them gives the same
    // first hit on every run, unlike the folder's own order. The .html extension leaves out the
    // list files.
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("page-", 0) == 0 && entry.path().extension() == ".html")
            pages[name] = ReadAll(entry.path());
    }
    return pages;
}

// The element that starts at a "<div" of the page, to its matching end.
std::string DivAt(const std::string& page, size_t at)
{
    // Counts the open elements: for "<div><div></div></div>" the depth goes 1, 2, 1, 0, and the
    // text up to and including the last end tag is returned. The position must be that of a
    // "<div". If the end tag is missing, the rest of the page comes back.
    int depth = 0;
    for (size_t i = at; i < page.size(); ++i) {
        if (page.compare(i, 4, "<div") == 0)
            ++depth;
        else if (page.compare(i, 6, "</div>") == 0 && --depth == 0)
            return page.substr(at, i + 6 - at);
    }
    return page.substr(at);
}

// The drawn display of one kind on a page ("graph", "chart", "grid", "bar", "bits") whose markup holds the
// fragment, or empty when there is none.
std::string Display(const std::map<std::string, std::string>& pages, const std::string& kind, const std::string& fragment)
{
    // The class attribute's closing quote belongs to the text searched for, so a kind matches as a
    // whole word and not as the start of a longer one.
    const std::string start = "<div class=\"lumivex-display lumivex-" + kind + "\"";
    for (const auto& [name, page] : pages) {
        for (size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
            const std::string display = DivAt(page, at);
            // Takes the first display that fits, with pages in name order. A caller picks a
            // fragment that occurs in one display only, such as its data-object number.
            if (display.find(fragment) != std::string::npos)
                return display;
        }
    }
    return "";
}

// The maker's display controls are empty boxes in a browser: the saved pages show them drawn from the
// lists the control registered and the DTM's values.
TEST_F(HostTest, DisplayControlsAreDrawnIntoTheSavedPages)
{
    const ProgramRun flow = Lumivex("render " + Quoted(Source("examples/flow-meter")) + " --out " + Quoted((out / "fm").string()));
    ASSERT_EQ(0, flow.exitCode) << flow.output;
    const ProgramRun valve =
        Lumivex("render " + Quoted(Source("examples/valve-positioner")) + " --out " + Quoted((out / "vp").string()));
    ASSERT_EQ(0, valve.exitCode) << valve.output;
    const auto flowPages = WrittenPages(out / "fm");
    const auto valvePages = WrittenPages(out / "vp");

    // The pages are held by pointer, so that one loop can serve both devices without copying their
    // pages into the cases.
    struct Case {
        const char* what;
        const std::map<std::string, std::string>* pages;
        const char* kind;
        const char* display;  // a fragment that picks the display
        std::vector<std::string> shows;
    };
    // The numbers follow from the values and ranges: the position 54.8 in a range of 0 to 100
    // fills 186.3 units of the horizontal bar's track. A polyline that starts at 70 begins at the
    // left edge of the plot. A change to the drawing's margins or sizes has to be carried over
    // here.
    const Case cases[] = {
        // The graph: x axis from the graph, y axis from its first waveform, the YT waveform as a line over
        // X_INITIAL + i * X_INCREMENT with the device's values (read online), the limit as a level, and the
        // points without a parameter named only.
        {"graph", &flowPages, "graph", "data-object=\"500\"",
         {"<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\"", "class=\"axis x-axis\"", "class=\"axis y-axis\"",
          ">Position [mm]</text>", ">Velocity [m/s]</text>", ">-40</text>", "<polyline class=\"series\" points=\"70,",
          "stroke=\"#008000\"", "<b>Measured profile</b>: 1.2, 2.5, 1 m/s", "<b>Alarm limit</b>: 4 m/s",
          "stroke-dasharray", "reference_xy\\valuesXY\\0, reference_xy\\valuesXY\\1, reference_xy\\valuesXY\\2)",
          "pipe_center\\valuesVER\\0", "Key points: profile_yt\\keypoints\\0"}},
        // The strip chart: one level per source, each against its own axis (the second source has none: its
        // parameter's range on the right).
        {"chart", &flowPages, "chart", "data-object=\"400\"",
         {"class=\"plot\"", ">Time [s]</text>", ">Flow [m3/h]</text>", ">Mass flow [kg/h]</text>",
          "class=\"axis right-axis\"", "<line class=\"series\"", "stroke=\"#ff0000\"", "<b>Volume flow</b>: 12.75 m3/h",
          "<b>Mass</b>: 3460 kg/h"}},
        // A gauge and a bar chart: bars against the source's axis, else the parameter's limits.
        {"gauge", &flowPages, "gauge", "data-object=\"401\"", {"class=\"level\"", "12.75 m3/h (range 0 to 50 m3/h)"}},
        {"bar chart", &flowPages, "bar", "data-object=\"402\"", {"21.9 °C (range -40 to 150 °C)"}},
        // The grid: its vectors as columns, values by parameter, DATA elements by their names.
        {"grid", &flowPages, "grid", "data-object=\"600\"",
         {"<table class=\"grid\"", ">Flow</th>", ">Correction</th>", "calibration_grid\\0\\2", ">0.99</td>"}},
        // The bit enumeration: the DTM's bit names of the value object the variable views.
        {"bits", &flowPages, "bits", "data-object=\"500000\"",
         {"Empty pipe", "Coil error", "Simulation active", "class=\"bit clear\""}},
        // The valve positioner's bars: against the range parameters, and against the parameter's limits.
        {"bar", &valvePages, "bar", "data-object=\"56\"",
         {"<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"bar horizontal\"", "class=\"track\"",
          "class=\"level\" x=\"10\" y=\"6\" width=\"186.3\"", "<b>Position</b>: 54.8 % (range 0 to 100 %)"}},
        {"vertical bar", &valvePages, "bar", "data-object=\"57\"", {"class=\"bar vertical\"", "(range 1.4 to 7 bar)"}},
        {"y(t) diagram", &valvePages, "chart", "data-object=\"58\"", {"class=\"plot\"", "<b>Position</b>: 54.8 %"}},
    };
    for (const Case& c : cases) {
        const std::string display = Display(*c.pages, c.kind, c.display);
        // An empty result means that no such display was drawn. The test ends here, as otherwise
        // each fragment below would fail as well and hide the real cause.
        ASSERT_FALSE(display.empty()) << c.what;
        for (const std::string& fragment : c.shows)
            EXPECT_NE(std::string::npos, display.find(fragment)) << c.what << ": " << fragment << "\n" << display;
    }
    // No display control is left as an empty box; a chart without any source says so.
    for (const auto* pages : {&flowPages, &valvePages}) {
        for (const auto& [name, page] : *pages)
            EXPECT_EQ(std::string::npos, page.find("<object")) << name;
    }
    EXPECT_NE(std::string::npos, Display(flowPages, "bar", "data-object=\"405\"").find("No data for this display"));
}

// Names, labels, units and bit names come from the device and may be markup: the drawn displays carry them
// as text only.
TEST_F(HostTest, DrawnDisplaysEscapeTheDevicesTexts)
{
    // The payload is written as XML attribute text, so the parser turns it back into real markup
    // with a script, an image and a quote of each kind. The single quote can stand unescaped
    // because the attributes it goes into are in double quotes.
    const std::string payload = "&lt;script&gt;x()&lt;/script&gt;&quot;&gt;&lt;img src=x onerror=y()&gt;'";
    const fs::path device = out / "device";
    fs::create_directories(device);
    // Here the payload reaches the displays by way of the device: as a parameter's name, as its
    // unit and as the text of a bit.
    std::ofstream(device / "device.xml")
        << "<Device name=\"Hostile\" displayFlag=\"true\">"
           "<Parameter id=\"1010\" name=\"" << payload << "\" type=\"VT_R4\" handling=\"0x100\" dataSet=\"2\" min=\"0\" max=\"4\" unit=\""
        << payload << "\"/>"
           "<Parameter id=\"1011\" name=\"Bits\" type=\"VT_UI1\" handling=\"0x100\" dataSet=\"1\"><Enum kind=\"2\"><Entry>0x1;"
        << payload << "</Entry></Enum></Parameter>"
           "<MenuDocument file=\"menu.xml\"/><Function id=\"1\" name=\"MenuDisplay\"/></Device>";
    // Here it comes by way of the menu document, in the labels of the graph, its axes, the grid,
    // the vector and the variable, and in a unit and a description. The line colour carries a
    // script address instead, since a colour is not shown as text but put into an attribute.
    std::ofstream(device / "menu.xml")
        << "<MENU ID=\"0\" name=\"MenuDisplay\" label=\"Root\" validity=\"true\"><ITEM><MENU ID=\"100000\" name=\"Online\" "
           "label=\"Online\" validity=\"true\"><ITEM><MENU ID=\"20\" name=\"page\" label=\"Page\" guitype=\"Window\" validity=\"true\">"
           "<ITEM><GRAPH ID=\"50\" name=\"graph\" label=\"" << payload << "\" validity=\"true\"><AXIS ID=\"51\" name=\"x\" label=\""
        << payload << "\" unit=\"" << payload << "\"/><MEMBER description=\"" << payload << "\"><WAVEFORM ID=\"52\" name=\"w\" "
           "type=\"YT\" line_color=\"red;x:url(javascript:z())\"><AXIS ID=\"53\" name=\"y\" label=\"" << payload << "\"/><YT><X_INITIAL value=\"0\"/>"
           "<X_INCREMENT value=\"1\"/><Y_VALUES><VALUE value=\"2\" value_object=\"10\" validity=\"true\"><VARIABLE ID=\"10\" "
           "name=\"v\" label=\"v\" type=\"FLOAT\"/></VALUE><DATA value=\"1\"/></Y_VALUES></YT></WAVEFORM></MEMBER></GRAPH></ITEM>"
           "<ITEM><GRID ID=\"60\" name=\"grid\" label=\"" << payload << "\" validity=\"true\"><VECTOR label=\"" << payload
        << "\"><VALUE value=\"2\" value_object=\"10\" validity=\"true\"><VARIABLE ID=\"10\" name=\"v\" label=\"v\" type=\"FLOAT\"/>"
           "</VALUE></VECTOR></GRID></ITEM>"
           "<ITEM><VALUE value=\"1\" value_object=\"11\" validity=\"true\"><VARIABLE ID=\"11\" name=\"bits\" label=\""
        << payload << "\" type=\"BITENUMERATED\" handling=\"Read\"><BITENUMERATOR value=\"1\" description=\"b\"/></VARIABLE></VALUE></ITEM>"
           "</MENU></ITEM></MENU></ITEM></MENU>";
    const ProgramRun run = Lumivex("render " + Quoted(device.string()) + " --out " + Quoted((out / "pages").string()));
    ASSERT_EQ(0, run.exitCode) << run.output;
    // Gathers the drawn displays alone. The rest of a page has scripts and quotes of its own,
    // which would make the search for raw markup below fail without cause.
    std::string displays;
    for (const auto& [name, page] : WrittenPages(out / "pages")) {
        for (size_t at = page.find("<div class=\"lumivex-display"); at != std::string::npos;
             at = page.find("<div class=\"lumivex-display", at + 1))
            displays += DivAt(page, at) + "\n";
    }
    // All three kinds must have been drawn. Otherwise the checks for absent markup would succeed
    // on a text that is missing a display.
    for (const char* kind : {"lumivex-graph", "lumivex-grid", "lumivex-bits"})
        EXPECT_NE(std::string::npos, displays.find(kind)) << kind << "\n" << displays;
    // What the parser had unescaped must be escaped again in full, and the single quote now
    // appears as &#39;.
    EXPECT_NE(std::string::npos, displays.find("&lt;script&gt;x()&lt;/script&gt;&quot;&gt;&lt;img src=x onerror=y()&gt;&#39;"))
        << displays;
    // The bare single quote is in the list too, so the displays must put their own attributes in
    // double quotes.
    for (const char* raw : {"<script", "<img", "onerror=y()\"", "javascript:", "'"})
        EXPECT_EQ(std::string::npos, displays.find(raw)) << raw << "\n" << displays;
    // The navigation script the pages load is made of menu ids and the host's file names only.
    const std::string script = ReadAll(out / "pages" / "navigation.js");
    const size_t mapStart = script.find("var pages = {");
    const size_t mapEnd = script.find("};", mapStart);
    // One check covers both searches: if the start wasn't found, the search for the end begins
    // past the last character and finds nothing either.
    ASSERT_NE(std::string::npos, mapEnd) << script;
    const std::string map = script.substr(mapStart, mapEnd - mapStart);
    EXPECT_NE(std::string::npos, map.find("\"20\": \"page-")) << map;
    // The opening "var pages = {" has 13 characters and is skipped. What follows may hold just
    // digits, punctuation and the letters of "page" and "html", so a label or any other device
    // text in the map would show up by its first foreign character.
    EXPECT_EQ(std::string::npos, map.substr(13).find_first_not_of("0123456789\": ,\n-pagehtml.")) << map;
    for (const auto& [name, page] : WrittenPages(out / "pages"))
        EXPECT_NE(std::string::npos, page.find("<a href=\"index.html\">")) << name;
}

}  // namespace

// `lumivex set` on a copy of a sample device: the copy's kept values are what a new start begins with.
class HostSetTest : public HostTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: it sets the scratch path that the device folder is
        // built from, and it deletes that folder, copy included. The copy is needed because set
        // writes into the device folder, and the samples must stay as they are.
        HostTest::SetUp();
        device = out / "device";
        fs::create_directories(device);
        fs::copy(Source("examples/pressure-transmitter"), device, fs::copy_options::recursive);
    }
    // Hands back the output as well as filling in the run. The device path is quoted here, but the
    // arguments are not, so a value with spaces needs shell quotes in the test itself.
    std::string Set(const std::string& arguments, ProgramRun* run)
    {
        *run = Lumivex("set " + Quoted(device.string()) + " " + arguments);
        return run->output;
    }
    fs::path device;
};

// Follows a value through three starts of the program: it is entered, found again by a second
// start, and shown on a page by a render. Nothing but the device folder connects the three.
TEST_F(HostSetTest, AnAcceptedValueIsKeptAcrossANewStartAndRendered)
{
    ProgramRun run;
    Set("damping=2.5 tag=PT-7", &run);
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("damping = 2.5: accepted")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Damping: 0.5 -> 2.5")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Tag: PT-100-01 -> PT-7")) << run.output;
    ASSERT_TRUE(fs::is_regular_file(device / "kept-values.xml"));

    // A new start begins from the kept values: entering them again changes nothing.
    Set("Damping=2.5 Tag=PT-7", &run);
    ASSERT_EQ(0, run.exitCode) << run.output;
    // Had the kept values been ignored, this run would report 0.5 -> 2.5 again. It also writes the
    // names with a capital letter, so this spelling must find the same parameters.
    EXPECT_NE(std::string::npos, run.output.find("nothing changed")) << run.output;

    // The damping is one the DTM reports changed, the tag an ordinary one: the page shows both as kept.
    const ProgramRun render =
        Lumivex("render " + Quoted(device.string()) + " --function 2 --out " + Quoted((out / "pages").string()));
    ASSERT_EQ(0, render.exitCode) << render.output;
    for (const auto& [name, value] : {std::pair{"damping", "2.5"}, std::pair{"tag", "PT-7"}}) {
        // The field may be on any page, so one hit is enough.
        bool shown = false;
        for (const auto& file : fs::directory_iterator(out / "pages")) {
            const std::string page = ReadAll(file.path());
            // The value is searched between the field's name and the end of its tag, which ties it
            // to this field and expects the value after the name. If the name isn't found, the
            // check of its position comes first and substr is not called.
            const size_t field = page.find("name=\"" + std::string(name) + "\"");
            const size_t end = page.find('>', field);
            shown = shown || (field != std::string::npos &&
                              page.substr(field, end - field).find("value=\"" + std::string(value) + "\"") != std::string::npos);
        }
        EXPECT_TRUE(shown) << "no rendered page shows the applied " << name;
    }
}

TEST_F(HostSetTest, ARefusedValueChangesNothingAndSaysWhy)
{
    struct Case {
        const char* arguments;
        const char* refused;
    };
    // The third case joins a good value with a bad one. The tag alone would be accepted, but one
    // refusal is enough to apply nothing, so the values are taken together or not at all.
    const Case cases[] = {
        {"damping=50", "damping = 50: refused"},
        {"damping=-1", "damping = -1: refused"},
        {"tag=PT-7 damping=99", "damping = 99: refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run;
        Set(c.arguments, &run);
        EXPECT_EQ(1, run.exitCode) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.refused)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("refused: nothing was applied")) << run.output;
        // The cases share one device folder. A file kept by one of them would change the start of
        // the next and fail its check as well.
        EXPECT_FALSE(fs::exists(device / "kept-values.xml")) << run.output;
    }
}

// The runs build on each other through the kept values: the unit goes 1 -> 0 -> 2 and the alarms 2
// -> 0 -> 2. Leaving out or moving a step changes the old value that the next one expects.
TEST_F(HostSetTest, AnEnumerationIsSetByItsTextOrItsNumber)
{
    // The flow meter's units take their edits; the pressure transmitter's unit has actions that refuse them.
    fs::remove_all(device);
    fs::copy(Source("examples/flow-meter"), device, fs::copy_options::recursive);
    ProgramRun run;
    // The text in the menu document is m3/h, so texts are matched without regard to upper and
    // lower case.
    Set("flow_unit=M3/H", &run);
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Flow unit: 1 -> 0")) << run.output;
    // The third unit has no text in the menu document: its number is what the page offers.
    Set("flow_unit=2", &run);
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Flow unit: 0 -> 2")) << run.output;
    Set("flow_unit=furlong", &run);
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("takes one of m3/h (0), l/min (1), 2 (2)")) << run.output;

    // A bit enumeration by its number or its bit texts; its page shows the high-flow bit only.
    Set("--function 2 alarm_enable=0", &run);
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Alarms (device): 2 -> 0")) << run.output;
    // The inner double quotes are for the shell, which would otherwise cut the bit's text at its
    // spaces into three arguments.
    Set("--function 2 \"alarm_enable=high FLOW alarm\"", &run);
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Alarms (device): 0 -> 2")) << run.output;
    // 3 is made of the bits 1 and 2. The page shows bit 2 only, so bit 1 is the one that the
    // message says can't be set.
    Set("--function 2 alarm_enable=3", &run);
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("shows only the bits 2: it cannot set 1")) << run.output;
    Set("--function 2 alarm_enable=loud", &run);
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("of Low flow alarm (1), High flow alarm (2), not 'loud'")) << run.output;
}

// Differs from a value refused on entry, which stops everything. Here the unit is given up when
// the DTM's actions refuse it, while the damping is still applied. The exit code is 1 all the
// same, so a caller learns that not everything it asked for was done.
TEST_F(HostSetTest, AnEditTheDtmsActionsRefuseIsGivenUpAndTheOthersAreApplied)
{
    ProgramRun run;
    Set("unit=psi damping=3", &run);
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("unit = psi: given up: the device's DTM refused the edit's actions"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Damping: 0.5 -> 3")) << run.output;
    // The list of changes must not name the unit, as it kept its old value.
    EXPECT_EQ(std::string::npos, run.output.find("Pressure unit:")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("1 edit was given up by the device's DTM: not applied")) << run.output;
}

TEST_F(HostSetTest, BadSetCommandLinesSayWhatIsWrong)
{
    struct Case {
        const char* arguments;
        const char* message;
    };
    // In the fourth case the first assignment is good and the second names no parameter. No value
    // may be entered before all the names are known to exist, or "damping = 3: accepted" would be
    // printed. The last case fails on the function, although the value itself is within range.
    const Case cases[] = {
        {"", "set takes NAME=VALUE"},
        {"=5", "set takes NAME=VALUE, not '=5'"},
        {"nosuch=1", "the menu document has no parameter 'nosuch'"},
        {"damping=3 nosuch=1", "the menu document has no parameter 'nosuch'"},
        {"damping=1 --function 3", "the device has no parameterize function 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run;
        Set(c.arguments, &run);
        // Any code but 0 will do here; the message is what tells the cases apart.
        EXPECT_NE(0, run.exitCode);
        EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
        // Nothing was typed, so nothing is kept.
        EXPECT_EQ(std::string::npos, run.output.find(": accepted")) << run.output;
        EXPECT_FALSE(fs::exists(device / "kept-values.xml")) << run.output;
    }
}
