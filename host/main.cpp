// lumivex: runs the control with the FDT frame stand-in and the DTM simulator, as a user meets it.
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "PageRenderer.h"
#include "ParameterSetter.h"

namespace {

constexpr const char* kUsage =
    "usage: lumivex render DEVICE [--function ID] [--out DIR] [--language LCID] [--verbose]\n"
    "       lumivex set DEVICE NAME=VALUE... [--function ID]\n"
    "       lumivex --help\n"
    "\n"
    "commands:\n"
    "  render   opens the control on the sample device in folder DEVICE (a device.xml and the files it\n"
    "           names, see examples/README-device-format.md), shows every menu of the tree in turn and\n"
    "           writes the pages into DIR:\n"
    "             index.html        the pages in tree order\n"
    "             tree.txt          the navigation tree as text\n"
    "             dialog.txt        the dialog outside the page: buttons, option buttons, the status\n"
    "                               bar's panes and status item, with their texts and tooltips\n"
    "             page-NNN.html     each page: the base page with the page in its body\n"
    "             page-NNN.lists.json  the lists a page's graphs, charts and grids were bound to, as\n"
    "                               the page registered them in the DTM's display-object store\n"
    "             pictures/         the pictures the pages show (the device's own are copied from\n"
    "                               inside DEVICE)\n"
    "             registry.txt      the registry the module was registered in (this run's own)\n"
    "             .lumivex-render   the files this run wrote: the next run into DIR replaces them;\n"
    "                               a DIR that holds other files and no such list is refused\n"
    "  set      opens the control on a parameterize function of the sample device in folder DEVICE,\n"
    "           enters each VALUE into the field of the parameter NAME (its name, label or id) on the\n"
    "           page that holds it, as a user types it (an enumeration by its text or its number, a\n"
    "           bit enumeration by its number or its bit texts joined by '+', clicking its boxes),\n"
    "           waits for the validation and presses OK. Prints each value's verdict; the applied\n"
    "           values are kept in DEVICE/kept-values.xml, which later runs (render too) start from.\n"
    "           With a refused value nothing is applied and it exits with 1; an edit the DTM's\n"
    "           actions give up is reported, the others are applied, and it exits with 1.\n"
    "           --function ID names the parameterize function (default: the device's offline one;\n"
    "           an online one writes to the device)\n"
    "\n"
    "options:\n"
    "  --function ID   the FDT function to open, by its function id in device.xml\n"
    "                  (default: the device's first function)\n"
    "  --language LCID the language the DTM asks for after Init, as a Windows language id\n"
    "                  (1031 or 0x407 German; default 1033 English); the device's localization\n"
    "                  document of that language translates buttons, status texts and page headings\n"
    "  --out DIR       the output folder (default: lumivex-out)\n"
    "  --verbose       on a failure, also say where in the control's code it began\n"
    "  --help          this text\n"
    "\n"
    "environment:\n"
    "  LUMIVEX_MODULE  the control's module file (default: the one built beside this program)\n";

// The result 2 marks a wrong command line, apart from 1 for a rendering that failed.
int Usage(const std::string& problem)
{
    std::cerr << "lumivex: " << problem << "\n\n" << kUsage;
    return 2;
}

// A language id in decimal or 0x hexadecimal, 1 to 0xFFFF.
bool ParseLanguage(const std::string& text, LCID* language)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 5)
        return false;
    for (char c : digits) {
        if (!(c >= '0' && c <= '9') && !(hex && std::isxdigit(static_cast<unsigned char>(c))))
            return false;
    }
    const unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
    if (value == 0 || value > 0xFFFF)
        return false;
    *language = static_cast<LCID>(value);
    return true;
}

// Takes digits only, so "-1", "+5" and "12a" are refused, while "007" gives 7. The limit of nine
// digits keeps the value at 999999999 or below, which fits a 32-bit LONG, so the conversion cannot
// overflow or throw. The id is set only on success.
bool ParseFunctionId(const std::string& text, LONG* id)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    *id = static_cast<LONG>(std::stol(text));
    return true;
}

std::string ModuleFile()
{
    if (const char* module = std::getenv("LUMIVEX_MODULE"); module && *module)
        return module;
    return LUMIVEX_DEFAULT_MODULE_FILE;
}

int RunSet(const std::vector<std::string>& arguments)
{
    SetOptions options;
    options.moduleFile = ModuleFile();
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--function") {
            LONG id = 0;
            if (i + 1 >= arguments.size())
                return Usage(argument + " needs a value");
            if (!ParseFunctionId(arguments[++i], &id))
                return Usage("--function takes a function id (a number), not '" + arguments[i] + "'");
            options.functionId = id;
            continue;
        }
        if (!argument.empty() && argument[0] == '-')
            return Usage("unknown option '" + argument + "'");
        if (options.deviceFolder.empty()) {
            options.deviceFolder = argument;
            continue;
        }
        ParameterAssignment assignment;
        if (!ParseAssignment(argument, &assignment))
            return Usage("set takes NAME=VALUE, not '" + argument + "'");
        options.assignments.push_back(assignment);
    }
    if (options.deviceFolder.empty())
        return Usage("set needs a DEVICE folder");
    if (options.assignments.empty())
        return Usage("set takes NAME=VALUE pairs, none given");
    ParameterSetter setter(options, std::cout, std::cerr);
    if (!setter.Run()) {
        std::cerr << "lumivex: " << setter.Error() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return Usage("no command given");
    if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (arguments[0] == "set")
        return RunSet(arguments);
    if (arguments[0] != "render")
        return Usage("unknown command '" + arguments[0] + "'");

    RenderOptions options;
    if (const char* module = std::getenv("LUMIVEX_MODULE"); module && *module)
        options.moduleFile = module;
    else
        options.moduleFile = LUMIVEX_DEFAULT_MODULE_FILE;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (argument == "--function" || argument == "--out" || argument == "--language") {
            if (i + 1 >= arguments.size())
                return Usage(argument + " needs a value");
            const std::string& value = arguments[++i];
            if (argument == "--out") {
                options.outFolder = value;
                continue;
            }
            if (argument == "--language") {
                LCID language = 0;
                if (!ParseLanguage(value, &language))
                    return Usage("--language takes a language id (1031 or 0x407, say), not '" + value + "'");
                options.language = language;
                continue;
            }
            LONG id = 0;
            if (!ParseFunctionId(value, &id))
                return Usage("--function takes a function id (a number), not '" + value + "'");
            options.functionId = id;
            continue;
        }
        if (!argument.empty() && argument[0] == '-')
            return Usage("unknown option '" + argument + "'");
        if (!options.deviceFolder.empty())
            return Usage("more than one device given");
        options.deviceFolder = argument;
    }
    if (options.deviceFolder.empty())
        return Usage("render needs a DEVICE folder");

    PageRenderer renderer(options, std::cerr);
    if (!renderer.Run()) {
        std::cerr << "lumivex: " << renderer.Error() << "\n";
        if (options.verbose && !renderer.FailureOriginText().empty())
            std::cerr << "lumivex: the failure began at " << renderer.FailureOriginText() << "\n";
        return 1;
    }
    std::cout << "lumivex: " << renderer.PagesWritten() << " pages written to " << options.outFolder << "/index.html\n";
    return 0;
}
