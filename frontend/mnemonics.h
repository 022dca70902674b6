#pragma once

class QWidget;

namespace kestrand {

// Where two controls of `window` claim the same mnemonic letter, the first one created keeps
// it: "Name of &output file:" wins over "&OK", so Alt+O always moves to the output field.
// Qt itself would alternate between the two on every press. The later button keeps its
// underline but loses its shortcut.
void GiveMnemonicsToFirstClaimants(QWidget& window);

} // namespace kestrand
