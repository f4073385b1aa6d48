// Parse benchmark: rizuda's Parse against pugixml (load_buffer), tinyxml2 (Parse), libxml2
// (xmlReadMemory) and expat (SAX, counting events), each at its defaults, on the same
// in-memory inputs: (a) a 1 KB configuration document, (b) a generated 50 MB document.
//
//   parse_bench [benchmark options]   time every parser on both inputs
//   parse_bench --memory NAME         one parse of (b) by NAME in this fresh process; prints
//                                     the peak memory beyond the input while the document
//                                     is alive

#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/parse_bench_inputs.h"
#include "xml/document.h"

namespace {

// Called while the parsed document is still alive (the memory probe), or nothing.
using Probe = void (*)();

struct Input {
    const char* data;
    std::size_t size;
    const CByteArray* bytes;  // the same bytes, for rizuda's data source
};

bool ParseRizuda(const Input& input, Probe probe) {
    CXmlDocument document;
    CXmlDataSource source;
    source.Attach(input.bytes);
    const bool ok = document.Parse(&source);
    if (probe != nullptr) probe();
    return ok;
}

bool ParsePugixml(const Input& input, Probe probe) {
    pugi::xml_document document;
    const bool ok = static_cast<bool>(document.load_buffer(input.data, input.size));
    if (probe != nullptr) probe();
    return ok;
}

bool ParseTinyxml2(const Input& input, Probe probe) {
    tinyxml2::XMLDocument document;
    const bool ok = document.Parse(input.data, input.size) == tinyxml2::XML_SUCCESS;
    if (probe != nullptr) probe();
    return ok;
}

bool ParseLibxml2(const Input& input, Probe probe) {
    xmlDocPtr document = xmlReadMemory(input.data, static_cast<int>(input.size), "input.xml", nullptr, 0);
    if (probe != nullptr) probe();
    const bool ok = document != nullptr;
    xmlFreeDoc(document);
    return ok;
}

struct ExpatCounts {
    std::size_t events = 0;
};

bool ParseExpat(const Input& input, Probe probe) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    ExpatCounts counts;
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(
        parser, [](void* data, const XML_Char*, const XML_Char**) { ++static_cast<ExpatCounts*>(data)->events; },
        [](void* data, const XML_Char*) { ++static_cast<ExpatCounts*>(data)->events; });
    XML_SetCharacterDataHandler(parser,
                                [](void* data, const XML_Char*, int) { ++static_cast<ExpatCounts*>(data)->events; });
    XML_SetCommentHandler(parser, [](void* data, const XML_Char*) { ++static_cast<ExpatCounts*>(data)->events; });
    const bool ok = XML_Parse(parser, input.data, static_cast<int>(input.size), 1) == XML_STATUS_OK;
    if (probe != nullptr) probe();
    XML_ParserFree(parser);
    return ok && counts.events > 0;
}

struct Parser {
    const char* name;
    bool (*parse)(const Input&, Probe);
};

const Parser kParsers[] = {
    {"rizuda", ParseRizuda}, {"pugixml", ParsePugixml}, {"tinyxml2", ParseTinyxml2},
    {"libxml2", ParseLibxml2}, {"expat", ParseExpat},
};

const CByteArray& Bytes(bool bLarge) {
    static const CByteArray config(ConfigDocument().begin(), ConfigDocument().end());
    static const CByteArray large(LargeDocument().begin(), LargeDocument().end());
    return bLarge ? large : config;
}

Input InputOf(bool bLarge) {
    const CByteArray& bytes = Bytes(bLarge);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size(), &bytes};
}

void RunParse(benchmark::State& state, const Parser& parser, bool bLarge) {
    const Input input = InputOf(bLarge);
    if (!parser.parse(input, nullptr)) {
        state.SkipWithError("the input did not parse");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(parser.parse(input, nullptr));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size));
    state.SetItemsProcessed(state.iterations());
}

// A field of /proc/self/status in kB, or -1.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
    return -1;
}

long g_peakKilobytes = -1;

void ProbePeak() { g_peakKilobytes = StatusKilobytes("VmHWM"); }

// One parse of (b) in this process: the peak resident size while the document is alive,
// less what was resident before (the input and the program), per input byte.
int MeasureMemory(const char* name) {
    const Parser* parser = nullptr;
    for (const Parser& candidate : kParsers)
        if (std::strcmp(candidate.name, name) == 0) parser = &candidate;
    if (parser == nullptr) {
        std::fprintf(stderr, "parse_bench: no parser named %s\n", name);
        return 2;
    }
    const Input input = InputOf(true);
    // Drop the generator's string: only the byte array stays as the input.
    const_cast<std::string&>(LargeDocument()).clear();
    const_cast<std::string&>(LargeDocument()).shrink_to_fit();
    const long before = StatusKilobytes("VmRSS");
    // Writing 5 to clear_refs resets the peak (VmHWM) to the current resident size.
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    if (!parser->parse(input, ProbePeak)) {
        std::fprintf(stderr, "parse_bench: %s did not parse the input\n", name);
        return 1;
    }
    const double extra = static_cast<double>(g_peakKilobytes - before) * 1024.0;
    std::printf("memory %s input_bytes=%zu peak_extra_bytes=%.0f per_input_byte=%.2f\n", name, input.size, extra,
                extra / static_cast<double>(input.size));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) return MeasureMemory(argv[2]);

    for (const Parser& parser : kParsers) {
        benchmark::RegisterBenchmark((std::string("config/") + parser.name).c_str(),
                                     [&parser](benchmark::State& state) { RunParse(state, parser, false); });
        benchmark::RegisterBenchmark((std::string("large/") + parser.name).c_str(),
                                     [&parser](benchmark::State& state) { RunParse(state, parser, true); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
