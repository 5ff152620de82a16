/*
 * Supplies the language tests with a definition text, a parser that has loaded it from a real
 * file, and lines split from a text.
 */
#include "LangTestSupport.h"

namespace langtest {

const char* const kUnitDefinition = R"([Tamrel Categories]
LastID=6
Category0=-1,30,Free
Category1=-1,0,Prompts
Category2=-1,40,Ends
Category3=-1,10,Comments
Category4=-1,5,Errors
Category5=-1,20,Units
Category6=5,20,Parts
[Line Syntaxes]
LastID=8
Syntax0=6
Syntax1=3
Syntax2=1,#d{>}ows
Syntax3=5,{UNIT}ws#d,(2)
Syntax4=0,{FREE}ws#d,(2)
Syntax5=2,{END}ows
Syntax6=6,{STEP}ws#d
Syntax7=3,{;}
Syntax8=4,{ERR}ws#d,(2)
[Block Definitions]
LastID=2
Block0=(3),(3;6;5),{LIST UNIT }sp
Block1=(4),(4;5)
Block2=(7),(7)
[Prompts]
Prompt0=1,2
)";

// m_loaded is declared last, so folder and parser already exist when this initializer uses them.
LoadedDefinition::LoadedDefinition(const std::string& text)
    : m_loaded(m_parser.Load(m_dir.write("tamrel.def", text))) {}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final LF moves start to the size and ends the loop: "a\n" gives one line, "" none.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace langtest
