#include "screens/banner.h"

#include "machine/command_lines.h"
#include "quorvel_texts.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "rt/textfile.h"

namespace quorvel {

// Writes "set.bat" in the scratch folder, has the interpreter run it (which sets the
// window title) and delete it, then writes the 12 lines of the banner box.  A "set.bat"
// that cannot be created, or a scratch folder that cannot be made, stops the program
// before the banner; whatever the interpreter does is not looked at.
void STARTSCREEN() {
  rt::Frame frame{"STARTSCREEN"};
  rt::TextOut bat(InScratch(kTitleBatch));
  bat.WriteLn(txt::BAT_ECHO_OFF);
  bat.Write(txt::TITLE_CMD);
  bat.WriteLn(txt::MAKER_QQ);
  bat.Close();
  Exec(kCallTitleBatch);
  Exec(kDeleteTitleBatch);

  for (const std::string_view line :
       {txt::BOX_STARS, txt::BOX_BLANK, txt::BANNER_HEADING, txt::BOX_BLANK, txt::BANNER_5,
        txt::BANNER_6, txt::BANNER_7, txt::BANNER_8, txt::BOX_BLANK, txt::BOX_MAKER, txt::BOX_BLANK,
        txt::BOX_STARS}) {
    rt::WriteLn(line);
  }
}

}  // namespace quorvel
