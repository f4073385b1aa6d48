/*
 * Builds the benchmark's two XML inputs: a fixed configuration document and a large generated
 * catalog. MakeLargeDocument appends top-level groups until the target size is passed. Each Group
 * writes its attributes, an optional comment and 1 to 3 children, which are leaves or deeper
 * groups, and draws every choice from one Sequence passed down by reference. The sequence starts
 * from a fixed state and is consumed in a fixed order, so a given target size always yields the
 * same bytes.
 */
#include "bench/parse_bench_inputs.h"

#include <cstdint>

namespace {

// A small fixed pseudo-random sequence, so every run and every library sees the same bytes.
class Sequence {
public:
    // Advances a 64-bit linear congruential state, takes its top 31 bits and reduces them modulo
    // bound; bound must be nonzero, and every caller passes a constant.
    std::uint32_t Next(std::uint32_t bound) {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33) % bound;
    }

private:
    std::uint64_t m_state = 0x5EED5EEDull;
};

// Callers index these tables with Next(16), Next(7) and Next(5), so a table's size and its bound
// must change together.
const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                              "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};
const char* const kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#65;", "&#x42;"};
const char* const kKinds[] = {"book", "disc", "tool", "part", "file"};

void Words(std::string& out, Sequence& random, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += kWords[random.Next(16)];
        // About one word in four is followed by an entity or character reference.
        if (random.Next(4) == 0) {
            out += ' ';
            out += kReferences[random.Next(7)];
        }
    }
}

void Indent(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// One attribute list of 1 to 3 attributes.
void Attributes(std::string& out, Sequence& random, std::uint32_t id) {
    // The id uses double quotes and rank uses single quotes, so the parser sees both quote styles.
    out += " id=\"" + std::to_string(id) + '"';
    const std::uint32_t more = random.Next(3);
    if (more >= 1) {
        out += " kind=\"";
        out += kKinds[random.Next(5)];
        out += '"';
    }
    if (more >= 2) out += " rank='" + std::to_string(random.Next(100)) + "'";
}

// A leaf element with text, at the given depth.
void Leaf(std::string& out, Sequence& random, int depth, std::uint32_t id) {
    Indent(out, depth);
    const char* name = random.Next(2) ? "value" : "title";
    out += '<';
    out += name;
    Attributes(out, random, id);
    out += '>';
    // One leaf in eight carries a CDATA section whose markup must not be read as elements.
    if (random.Next(8) == 0) {
        out += "<![CDATA[raw <b>";
        Words(out, random, 2);
        out += "</b>]]>";
    } else {
        Words(out, random, 1 + random.Next(4));
    }
    out += "</";
    out += name;
    out += '>';
}

// A group at depth 2 (an item of the catalog) or deeper: leaves and, down to depth 4,
// nested groups, so leaves sit 3 to 5 levels below the document node.
void Group(std::string& out, Sequence& random, int depth, std::uint32_t& id) {
    Indent(out, depth);
    const char* name = depth == 1 ? "item" : "group";
    out += '<';
    out += name;
    // The id is passed by reference and post-incremented here and for each leaf, so numbering runs
    // on across the whole document without repeats.
    Attributes(out, random, id++);
    out += '>';
    if (random.Next(6) == 0) {
        Indent(out, depth + 1);
        out += "<!-- note ";
        Words(out, random, 2);
        out += " -->";
    }
    const std::uint32_t children = 1 + random.Next(3);
    for (std::uint32_t i = 0; i < children; ++i) {
        // Recursion stops below depth 3, so groups sit at depths 1 to 3 and leaves at depths 2 to
        // 4.
        if (depth < 3 && random.Next(3) == 0)
            Group(out, random, depth + 1, id);
        else
            Leaf(out, random, depth + 1, id++);
    }
    Indent(out, depth);
    out += "</";
    out += name;
    out += '>';
}

}  // namespace

std::string MakeLargeDocument(std::size_t nTargetBytes) {
    std::string out;
    // The loop checks the size only before each group, so the result passes the target by up to
    // one group plus the closing tag.
    out.reserve(nTargetBytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated catalog -->\n<catalog version=\"1\">";
    Sequence random;
    std::uint32_t id = 1;
    while (out.size() < nTargetBytes) Group(out, random, 1, id);
    out += "\n</catalog>\n";
    return out;
}

const std::string& LargeDocument() {
    // Built on the first call only; the language makes concurrent first calls wait for that one
    // build.
    static const std::string document = MakeLargeDocument(50'000'000);
    return document;
}

const std::string& ConfigDocument() {
    static const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Download settings for the example program. -->\n"
        "<DOWNLOAD_OPTIONS>\n"
        "  <DOWNLOADURL>https://downloads.example.org/app/setup-2.4.1.run</DOWNLOADURL>\n"
        "  <STATUSTEXT>Downloading %1 from %2</STATUSTEXT>\n"
        "  <DESCRIPTIONTEXT>Downloading Example App 2.4.1 &amp; its data. This takes a moment.</DESCRIPTIONTEXT>\n"
        "  <PROGRESSTEXT>%1% of %2</PROGRESSTEXT>\n"
        "  <BYTES>%1 bytes</BYTES>\n"
        "  <KILOBYTES>%1 KB</KILOBYTES>\n"
        "  <MEGABYTES>%1 MB</MEGABYTES>\n"
        "  <BYTESPERSECOND>%1 bytes/s</BYTESPERSECOND>\n"
        "  <KILOBYTESPERSECOND>%1 KB/s</KILOBYTESPERSECOND>\n"
        "  <DOWNLOADCOMPLETE_WINDOWTITLE>Download complete</DOWNLOADCOMPLETE_WINDOWTITLE>\n"
        "  <DOWNLOADCOMPLETE_TEXT>Example App has been downloaded. Start it now?</DOWNLOADCOMPLETE_TEXT>\n"
        "  <ANSWERS DEFAULTANSWER=\"YES\">\n"
        "    <YES>Start</YES>\n"
        "    <NO>Close</NO>\n"
        "  </ANSWERS>\n"
        "  <!-- Relative to the programs folder. -->\n"
        "  <EXECUTABLE>example-app/bin/example-app</EXECUTABLE>\n"
        "</DOWNLOAD_OPTIONS>\n";
    return document;
}
