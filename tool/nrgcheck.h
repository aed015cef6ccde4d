// A look at an NRG file's footer and chunk framing before libcdio parses it: libcdio
// trusts every offset and count it reads there, and a damaged file can crash it.
#pragma once

#include <string>

namespace garvo {

enum class NrgCheck { NotNrg, Sound, Damaged };

// NotNrg when the file ends in neither footer ("NERO" or "NER5"); Damaged when a chunk
// reaches outside the file, a track table points past the data, or "END!" is missing.
NrgCheck CheckNrg(const std::string &path);

} // namespace garvo
