#include "console/channel.h"
#include "design/guard.h"
#include "files/screens.h"
#include "format/paramfile.h"
#include "version.h"

namespace torva {

void saveParameterFile(Screen& s, Design& d) {
    s.clear();
    s.print("Saving Design Parameters as TOR-VA file.");
    s.print("  ");
    const std::string base = s.askText("ENTER TOR-VA FILE NAME (with no extension):   ");
    const bool full = d.FULLFORMAT;
    FileChannel file(base + (full ? ".LPD" : ".LPA"));
    file.line(parameterLine(d, full));
    std::string reason;
    const bool saved = file.commit(reason);
    s.print("  ");
    if (!saved)
        s.print(fileFailureLine(file.name(), reason));
    else if (full)
        s.print("F1,FH,TAU,SIGMA,BL,N,D(1),L(1),DIA,DIAF,DIAR, and ZCHAR saved to:   " + file.name());
    else
        s.print("F1,FH,TAU,SIGMA,BL,N,D(1),L(1), and DIA saved to:   " + file.name());
    s.print("  ");
    s.continuePrompt();
}

void saveMenu(Screen& s, Design& d) {
    s.clear();
    if (refuseUntilCalculated(s, d, "save it", RefusalEnd{})) return;
    s.print("  ");
    s.print(std::string("                            TORVA ") + kShortVersion + " SAVE  MENU");
    s.print("  ");
    s.print("  ");
    s.print("                      Save as ZEREZODO (.LPD) file = D");
    s.print(" ");
    s.print("                      Save as AO file              = A");
    s.print("  ");
    s.print("                      Save as NEC/GNEC/4NEC2 file  = N");
    s.print("  ");
    s.print("                      Return to Main Menu          = M");
    // L, W, 4 and $ work although the menu does not show them. The key is
    // kept: the AO export tells its AO model (A) from NEC4WIN95 (4 or $) by it.
    const char k = s.waitForOneOf("LlDdWwAa4$NnMm");
    d.SAVEKEY = std::string(1, k);
    switch (k) {
        case 'D': case 'd':
            d.FULLFORMAT = true;  // every later parameter save of this run writes .LPD
            saveParameterFile(s, d);
            break;
        case 'L': case 'l': saveParameterFile(s, d); break;
        case 'W': case 'w': exportNw(s, d); break;
        case 'A': case 'a': case '4': case '$': exportAo(s, d); break;
        case 'N': case 'n': exportNec(s, d); break;
        default: break;  // M: back to the main menu
    }
}

}  // namespace torva
