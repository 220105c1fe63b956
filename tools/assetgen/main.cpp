// assetgen [OUTDIR] [--contact-sheet FILE.png]
// Writes every picture, font strip, effect and tune of the game into OUTDIR (default
// resources/): pictures/ID.gif|jpg, sounds/ID.wav, music/ID.mod, the font extensions
// fonts/ID.gif with fonts/ID.txt, and the program's icons in icons/. The output is the same, byte for byte, on every run. With --contact-sheet it also
// writes one PNG showing everything at 2x.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Assets.h"
#include "ContactSheet.h"
#include "Icons.h"
#include "ImageWriter.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool WritePicture(const fs::path& dir, PictureAsset& a)
{
    const fs::path path = dir / (std::to_string(a.id) + (a.gif ? ".gif" : ".jpg"));
    if (!a.gif) return WriteJpeg(path.string(), a.picture, 92);
    const Indexed indexed = Quantise(a.picture, a.exact);
    a.picture = FromIndexed(indexed);  // the contact sheet shows what the file holds
    if (!WriteGif(path.string(), indexed)) return false;
    // giflib creates its files private to the user; resources are for everyone to read.
    std::error_code error;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read, error);
    return !error;
}

int Usage()
{
    std::fprintf(stderr, "usage: assetgen [OUTDIR] [--contact-sheet FILE.png]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path outDir = "resources";
    std::string sheetPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--contact-sheet" && i + 1 < argc) sheetPath = argv[++i];
        else if (!arg.empty() && arg[0] == '-') return Usage();
        else outDir = arg;
    }
    std::error_code error;
    for (const char* sub : {"pictures", "fonts", "sounds", "music", "icons"}) fs::create_directories(outDir / sub, error);

    std::vector<PictureAsset> pictures = MakePictures();
    for (PictureAsset& strip : MakeFontStrips()) pictures.push_back(std::move(strip));
    const std::vector<SoundAsset> sounds = MakeEffects();
    const std::vector<MusicAsset> music = MakeMusic();

    bool ok = true;
    for (PictureAsset& a : pictures) ok = WritePicture(outDir / "pictures", a) && ok;
    for (FontExtension& f : MakeFontExtensions()) {
        ok = WritePicture(outDir / "fonts", f.strip) && ok;
        const std::vector<uint8_t> text(f.characters.begin(), f.characters.end());
        ok = WriteBytes(outDir / "fonts" / (std::to_string(f.strip.id) + ".txt"), text) && ok;
    }
    for (const SoundAsset& s : sounds)
        ok = WriteBytes(outDir / "sounds" / (std::to_string(s.id) + ".wav"), WaveFile(s.samples)) && ok;
    for (const MusicAsset& m : music)
        ok = WriteBytes(outDir / "music" / (std::to_string(m.id) + ".mod"), m.module) && ok;
    ok = WriteIcons((outDir / "icons").string()) && ok;
    if (!sheetPath.empty()) ok = WriteContactSheet(sheetPath, pictures, sounds, music) && ok;
    if (!ok) {
        std::fprintf(stderr, "assetgen: could not write every file into %s\n", outDir.string().c_str());
        return 1;
    }
    std::printf("assetgen: %zu pictures, %zu effects, %zu tunes in %s\n", pictures.size(), sounds.size(),
                music.size(), outDir.string().c_str());
    return 0;
}
