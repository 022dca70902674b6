#pragma once

#include "fixtures.h"

#include <ostream>
#include <string>
#include <vector>

namespace kestrand::testing {

// One run of kestrand-cli and what it must do: its exit code, both streams, and what out.txt
// holds afterwards.
struct TCliCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Input;
    int ExitCode;
    std::string Out;
    std::string Err; // compared as a prefix
    std::string OutputFileAfter = kEarlierOutput;
};

inline void PrintTo(const TCliCase& c, std::ostream* os) {
    *os << c.Name;
}

// The forms of the command line that every system takes alike, run in a folder holding
// in.txt ("x\0") and out.txt with standard input holding "s\t", so what comes out and where
// shows both the source and the sink.
inline const std::vector<TCliCase> kArgumentCases = {
    {"Version", {"--version"}, "", 0, "kestrand-cli " KESTRAND_VERSION "\n", ""},
    {"NoNamesIsAFilter", {}, "s\t", 0, "s<#9#>\r\n", ""},
    {"DashAloneReadsStandardInput", {"-"}, "s\t", 0, "s<#9#>\r\n", ""},
    {"OneNameWritesStandardOutput", {"in.txt"}, "s\t", 0, "x<#0#>\r\n", ""},
    {"TwoNames", {"in.txt", "out.txt"}, "s\t", 0, "", "", "x<#0#>\r\n"},
    {"OptionsMayFollowTheName", {"in.txt", "-b", "["}, "s\t", 0, "x[0#>\r\n", ""},
    {"DashDashEndsTheOptions",
     {"--", "-b"},
     "s\t",
     1,
     "",
     "kestrand-cli: Could not open input file -b: "},
    {"DashAfterDashDashIsStillAStream",
     {"-a", "]", "--", "-", "out.txt"},
     "s\t",
     0,
     "",
     "",
     "s<#9]\r\n"},
    {"ThreeNames", {"in.txt", "out.txt", "more.txt"}, "", 2, "", "Usage: kestrand-cli [-b TEXT"},
    {"PipeToPipe", {"-", "-"}, "a\tb\r\nc\r", 0, "a<#9#>b\r\nc<#13#>\r\n", ""},
    {"ShortMarkers", {"-b", "[", "-a", "]", "-", "-"}, "\t\r\n", 0, "[9]\r\n", ""},
    {"LongMarkersAreAllowed",
     {"--before=<<<<<", "--after=>>>>>", "-", "-"},
     "\x1f",
     0,
     "<<<<<31>>>>>\r\n",
     ""},
    {"FileToPipe", {"in.txt", "-"}, "", 0, "x<#0#>\r\n", ""},
    {"PipeToFile", {"-", "out.txt"}, "new\n", 0, "", "", "new\r\n"},
    // What the user typed is quoted in every message: it may hold bytes that steer the terminal.
    {"UnknownOptionIsQuoted",
     {"--x\x1b]0;owned\x07"},
     "",
     2,
     "",
     "kestrand-cli: unrecognized option '--x'$'\\033'']0;owned'$'\\a'\n"},
    {"BadValueIsQuoted",
     {"--color=\x1b[2J"},
     "",
     2,
     "",
     "kestrand-cli: invalid argument ''$'\\033''[2J' for '--color'\n"},
    {"MissingInput",
     {"missing.txt", "out.txt"},
     "",
     1,
     "",
     "kestrand-cli: Could not open input file missing.txt: "},
    {"EmptyBefore",
     {"-b", "", "-", "-"},
     "",
     1,
     "",
     "kestrand-cli: Please enter String before Ansi Code!\n"},
    {"EmptyAfter",
     {"-a", "", "in.txt", "out.txt"},
     "",
     1,
     "",
     "kestrand-cli: Please enter String after Ansi Code!\n"},
    {"SameFile",
     {"in.txt", "./in.txt"},
     "",
     1,
     "",
     "kestrand-cli: Input file name and output file name must not be identical.\n"},
};

} // namespace kestrand::testing
