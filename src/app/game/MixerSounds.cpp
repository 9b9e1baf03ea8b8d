// The online table's join and leave sounds through SDL_mixer.
#include "app/game/MixerSounds.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/Debug.h"

namespace varnok {

MixerSounds::MixerSounds(std::array<std::string, 2> soundFiles) : files(std::move(soundFiles)) {}

MixerSounds::~MixerSounds() {
    if (mixerOpen) Mix_HaltChannel(-1);
    for (Mix_Chunk*& chunk : chunks) {
        if (chunk) Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    if (mixerOpen) Mix_CloseAudio();
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSounds::Open() {
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = std::string("no audio: ") + SDL_GetError();
        Debug::Log("MixerSounds: " + problem);
        return;
    }
    audioStarted = true;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        problem = std::string("no audio device: ") + Mix_GetError();
        Debug::Log("MixerSounds: " + problem);
        return;
    }
    mixerOpen = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        chunks[i] = Mix_LoadWAV(files[i].c_str());
        if (!chunks[i]) {
            problem = files[i] + ": " + Mix_GetError();
            Debug::Log("MixerSounds: " + problem);
        }
    }
    ready = true;
}

void MixerSounds::Play(Sound sound) {
    if (!tried) Open();
    Mix_Chunk* chunk = ready ? chunks[sound & 1] : nullptr;
    if (!chunk) return;
    // Every channel busy is no reason to stop anything.
    if (Mix_PlayChannel(-1, chunk, 0) >= 0) ++started;
}

}  // namespace varnok
