#include "bench/print.h"

#include "bench/score.h"
#include "quorvel_texts.h"
#include "rt/checked.h"
#include "rt/console.h"
#include "rt/runerror.h"
#include "rt/textfile.h"
#include "state/state.h"

namespace quorvel {
namespace {

constexpr std::string_view kPlatformIndent = "     ";
constexpr std::uint32_t kClosingPause = 300;

// The captured system-information lines, HE + kLinesBesideProcessors of them, each
// indented.
void WritePlatformLines(rt::TextOut& F) {
  const std::int32_t n = rt::Add<std::int32_t>(HE, kLinesBesideProcessors);
  for (std::int32_t I = 1; I <= n; I = rt::Add(I, 1)) {
    F.Write(kPlatformIndent);
    F.WriteLn(SYSMSG[I]);
  }
}

}  // namespace

void WRITERESULT(double A) {
  // What saves that a kill cut short left beside the result file goes first; a save
  // under way in another instance keeps its own.
  host::File::RemoveLeftovers(txt::RESULT_FILE);
  rt::TextOut F(txt::RESULT_FILE);
  F.WriteLn(txt::FILE_TITLE);
  F.WriteLn();
  F.WriteLn(txt::STAR_LINE);
  F.WriteLn();
  F.WriteLn(txt::FILE_SOFTWARE);
  F.WriteLn();
  F.WriteLn(txt::FILE_PLATFORM);
  F.WriteLn();
  WritePlatformLines(F);
  F.WriteLn();
  F.WriteLn(txt::FILE_RESULT);
  F.WriteLn();

  // The file shows the average with no blanks before it.
  F.Write(txt::AVG_LABEL);
  F.Write(AverageFigure(A));
  F.WriteLn(txt::SECONDS);

  WriteScoreBlock(F, A);

  F.WriteLn(txt::STAR_LINE);
  F.WriteLn();
  F.Write(txt::FILE_MAKER_QQ);
  F.Write(txt::MAKER_QQ);
  F.Write(txt::FILE_MAKER_EMAIL);
  F.Write(txt::MAKER_EMAIL);
  F.WriteLn(" ");
  F.Close();
}

void PRINT(double A) {
  rt::Frame frame{"PRINT"};
  rt::ClrScr();
  rt::WriteLn();
  rt::WriteLn(txt::SAVING);
  WRITERESULT(A);
  rt::Delay(PauseAfterSaving(A));
  rt::WriteLn();
  rt::WriteLn(txt::SAVED);
  rt::WriteLn();
  rt::WriteLn(txt::SAVED_NAME);
  rt::Delay(kClosingPause);
}

}  // namespace quorvel
