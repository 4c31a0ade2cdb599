// lumivex: runs the control with the FDT frame stand-in and the DTM simulator, as a user meets it.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "PageRenderer.h"

namespace {

constexpr const char* kUsage =
    "usage: lumivex render DEVICE [--function ID] [--out DIR] [--verbose]\n"
    "       lumivex --help\n"
    "\n"
    "commands:\n"
    "  render   opens the control on the sample device in folder DEVICE (a device.xml and the files it\n"
    "           names, see examples/README-device-format.md), shows every menu of the tree in turn and\n"
    "           writes the pages into DIR:\n"
    "             index.html        the pages in tree order\n"
    "             tree.txt          the navigation tree as text\n"
    "             page-NNN.html     each page: the base page with the page in its body\n"
    "             page-NNN.lists.json  the lists a page's graphs, charts and grids were bound to, as\n"
    "                               the page registered them in the DTM's display-object store\n"
    "             pictures/         the pictures the pages show (the device's own are copied from\n"
    "                               inside DEVICE)\n"
    "             registry.txt      the registry the module was registered in (this run's own)\n"
    "             .lumivex-render   the files this run wrote: the next run into DIR replaces them;\n"
    "                               a DIR that holds other files and no such list is refused\n"
    "\n"
    "options:\n"
    "  --function ID   the FDT function to open, by its function id in device.xml\n"
    "                  (default: the device's first function)\n"
    "  --out DIR       the output folder (default: lumivex-out)\n"
    "  --verbose       on a failure, also say where in the control's code it began\n"
    "  --help          this text\n"
    "\n"
    "environment:\n"
    "  LUMIVEX_MODULE  the control's module file (default: the one built beside this program)\n";

int Usage(const std::string& problem)
{
    std::cerr << "lumivex: " << problem << "\n\n" << kUsage;
    return 2;
}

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
        if (argument == "--function" || argument == "--out") {
            if (i + 1 >= arguments.size())
                return Usage(argument + " needs a value");
            const std::string& value = arguments[++i];
            if (argument == "--out") {
                options.outFolder = value;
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
