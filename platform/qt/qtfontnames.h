#pragma once

namespace Kelmaride::Platform {

// The interface fonts the language object names are Windows fonts; each is mapped to a font of
// this system that has the same script's glyph forms. Call once the application object exists.
void SubstituteInterfaceFonts();

} // namespace Kelmaride::Platform
