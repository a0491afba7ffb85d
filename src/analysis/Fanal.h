#pragma once
// Placeholder until the engine lands.
namespace Fanal {
inline void CreateState() {}
inline void ReleaseState() {}
inline void ResetState() {}
} // namespace Fanal
