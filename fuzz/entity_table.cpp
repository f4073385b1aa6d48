// The entity table under a stream of Add, the document's AddEntity, CheckReference,
// LookUp, copies and ExpandEntityReferences. A plain map mirrors what the table must
// hold: a refused Add changes nothing, an accepted one changes only its own name, the
// names stay sorted and unique, and every answer agrees with the mirror.
//
// Input: records of one operation byte followed by its strings, each a length byte
// and that many bytes (cut short at the end of the input).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "xml/document.h"
#include "xml/element.h"
#include "xml/entity_table.h"

namespace {

// Reads the records one piece at a time and never reads past the input: Byte gives 0 once the
// input is used up, so a record cut short still runs with empty or zero parts.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return AtEnd() ? 0 : m_data[m_pos++]; }
    std::string String()
    {
        std::size_t length = Byte();
        // Byte has left m_pos at most m_size, so the subtraction cannot wrap. For example, the
        // bytes {5, 'a', 'b'} claim 5 characters, only 2 remain, and the string is "ab".
        if (length > m_size - m_pos)
            length = m_size - m_pos;
        std::string text(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

using Mirror = std::map<std::string, std::string>;

// The five names the table starts with; the mirror is seeded with the same five.
bool IsPredefined(const std::string& name)
{
    return name == "&amp;" || name == "&apos;" || name == "&gt;" || name == "&lt;" || name == "&quot;";
}

bool IsNamedReference(const std::string& ref)
{
    // A named reference like "&a;" is at least 3 characters long, and "&#" starts a character
    // reference instead, which this test never keeps in the mirror.
    return ref.size() >= 3 && ref.front() == '&' && ref.back() == ';' && ref[1] != '#';
}

// The table holds exactly the mirror, in name order, both through its arrays and its walk.
void CheckAgainstMirror(const CXmlEntityTable& table, const Mirror& mirror)
{
    FUZZ_CHECK(table.m_names.size() == table.m_values.size());
    FUZZ_CHECK(static_cast<std::size_t>(table.GetCount()) == mirror.size());
    int position = 0;
    // GetFirstPosition reports whether there is anything to walk, so it must be false exactly when
    // the mirror is empty.
    FUZZ_CHECK(table.GetFirstPosition(position) == !mirror.empty());
    std::string name;
    std::string value;
    for (const auto& [mirrorName, mirrorValue] : mirror)
    {
        FUZZ_CHECK(table.GetNext(position, name, value));
        FUZZ_CHECK(name == mirrorName && value == mirrorValue);
    }
    // After one step per mirror entry the walk must be over, which proves the table holds no extra
    // names.
    FUZZ_CHECK(!table.GetNext(position, name, value));
}

// Expansion as the rules put it: every reference from '&' to the next ';' replaced
// through the table, replacements not rescanned, and any failure keeps the text whole.
std::string ExpectedExpansion(const CXmlEntityTable& table, const std::string& text)
{
    if (text.empty() || text.find('&') == std::string::npos)
        return text;
    std::string result;
    std::string rest = text;
    for (;;)
    {
        const std::size_t amp = rest.find('&');
        // The loop only continues while rest holds a '&', so amp is always a real index here.
        result += rest.substr(0, amp);
        rest.erase(0, amp);
        const std::size_t semi = rest.find(';');
        // For "a&lt;b&c" the first reference expands, but "&c" has no ';', so the whole text comes
        // back unchanged.
        if (semi == std::string::npos)
            return text;
        std::string replacement;
        if (!table.LookUp(rest.substr(0, semi + 1), replacement))
            return text;
        result += replacement;
        rest.erase(0, semi + 1);
        if (rest.empty())
            return result;
        if (rest.find('&') == std::string::npos)
            return result + rest;
    }
}

void AfterAdd(CXmlEntityTable& table, Mirror& mirror, const std::string& name, const std::string& value, bool added)
{
    // A refused Add is checked by the caller's CheckAgainstMirror against the unchanged mirror.
    if (!added)
        return;  // CheckAgainstMirror proves nothing changed
    std::string stored;
    FUZZ_CHECK(table.LookUp(name, stored));
    // A value holding "&#" may be stored in another form, so only other values must be stored byte
    // for byte. The mirror takes the stored form either way.
    if (value.find("&#") == std::string::npos)
        FUZZ_CHECK(stored == value);
    FUZZ_CHECK(value.find('%') == std::string::npos);
    // 99 is never an answer the checks accept, so a call that leaves rule unset fails.
    std::uint32_t rule = 99;
    FUZZ_CHECK(table.CheckReference(name, rule) && rule == 0);
    mirror[name] = stored;
}

}  // namespace

int rizuda_fuzz_entity_table(const std::uint8_t* data, std::size_t size)
{
    CXmlDocument document;
    CXmlEntityTable& table = *document.GetEntityTable();
    // A text node of this document, so that its expansion goes through the same table.
    std::unique_ptr<CXmlElement> node = CXmlElement::CreateElement(nullptr, kindText, &document);
    FUZZ_CHECK(node != nullptr);

    Mirror mirror(
        {{"&amp;", "&"}, {"&apos;", "'"}, {"&gt;", ">"}, {"&lt;", "<"}, {"&quot;", "\""}});
    CheckAgainstMirror(table, mirror);

    Reader in(data, size);
    int operations = 0;
    // The count stops at 256 operations, which bounds the run time of long inputs.
    while (!in.AtEnd() && ++operations <= 256)
    {
        const std::uint8_t op = in.Byte();
        // The low part of op picks the operation and bit 0x80 is a flag. For example, 0x86 is 134,
        // and 134 % 7 is 1, so it calls AddEntity with built-in names allowed to be redefined.
        switch (op % 7)
        {
        case 0:
        {
            const std::string name = in.String();
            const std::string value = in.String();
            AfterAdd(table, mirror, name, value, table.Add(name, value));
            break;
        }
        case 1:
        {
            const bool redefine = (op & 0x80) != 0;
            document.SetParseFlags(redefine ? XMLF_REDEFINE_BUILTIN : 0);
            const std::string name = in.String();
            const std::string value = in.String();
            const bool added = document.AddEntity(name, value);
            // Without the redefine flag, a predefined name must be refused.
            if (IsPredefined(name) && !redefine)
                FUZZ_CHECK(!added);
            AfterAdd(table, mirror, name, value, added);
            break;
        }
        case 2:
        {
            const std::string ref = in.String();
            std::uint32_t rule = 99;
            const bool known = table.CheckReference(ref, rule);
            std::string value;
            const bool found = table.LookUp(ref, value);
            if (known)
            {
                FUZZ_CHECK(rule == 0 && found);
                // A known reference that is not a named one is a character reference, and it
                // resolves to exactly one character.
                if (!IsNamedReference(ref))
                    FUZZ_CHECK(value.size() == 1);
            }
            else
            {
                FUZZ_CHECK(rule == 0 || rule == 5 || rule == 66 || rule == 68);
                if (rule == 0)
                    FUZZ_CHECK(IsNamedReference(ref) && mirror.count(ref) == 0);
            }
            break;
        }
        case 3:
        {
            const std::string ref = in.String();
            // The placeholder shows whether LookUp writes value: a named reference that is not
            // found must leave it empty.
            std::string value = "untouched";
            const bool found = table.LookUp(ref, value);
            if (IsNamedReference(ref))
            {
                const auto it = mirror.find(ref);
                FUZZ_CHECK(found == (it != mirror.end()));
                FUZZ_CHECK(found ? value == it->second : value.empty());
            }
            else if (found)
            {
                FUZZ_CHECK(value.size() == 1);
            }
            break;
        }
        // Two cases share the expansion, so it runs twice as often as the other operations. The
        // text put in through SetText must then read back the same as the direct expansion.
        case 4:
        case 5:
        {
            const std::string text = in.String();
            std::string expanded = text;
            node->ExpandEntityReferences(expanded);
            FUZZ_CHECK(expanded == ExpectedExpansion(table, text));
            std::string assembled;
            node->SetText(text);
            node->GetText(assembled);
            FUZZ_CHECK(assembled == expanded);
            break;
        }
        case 6:
        {
            // Clearing the table also removes the five predefined names, so the mirror is cleared
            // along with it.
            if ((op & 0x80) != 0)
            {
                table.RemoveAll();
                mirror.clear();
            }
            CXmlEntityTable copy;
            copy = table;
            // The assigned copy must hold the same names and values in the same order.
            FUZZ_CHECK(copy.m_names == table.m_names && copy.m_values == table.m_values);
            break;
        }
        }
        CheckAgainstMirror(table, mirror);
    }
    return 0;
}
