#include "scene/ResourceCache.h"

#include "core/PtrVector.h"
#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"
#include "platform/sys/ResourceDir.h"
#include "platform/sys/ResourceFailure.h"
#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"

namespace {
struct Caches {
    PtrVector<ResourceRecord> pictures;
    PtrVector<ResourceRecord> fonts;
    PtrVector<ResourceRecord> effects;
    PtrVector<ResourceRecord> music;
};

// Never destroyed, so cached objects stay reachable to the very end of the process.
Caches& C()
{
    static Caches* caches = new Caches;
    return *caches;
}

template <typename T>
void DeleteAll(PtrVector<ResourceRecord>& cache)
{
    while (cache.Count() > 0) {
        delete static_cast<T*>(cache.At(0).object);
        cache.RemoveFirst();
    }
}

template <typename T>
void ReleaseAll(PtrVector<ResourceRecord>& cache)
{
    while (cache.Count() > 0) {
        static_cast<T*>(cache.At(0).object)->Release(true);
        cache.RemoveFirst();
    }
}

template <typename T>
T* LoadCounted(PtrVector<ResourceRecord>& cache, int id, const char16_t* type)
{
    if (void* cached = cache.Find(id)) return static_cast<T*>(cached);
    // A missing resource gives an object that plays nothing; it is cached all the same.
    auto* object = new T(static_cast<uint32_t>(id), type);
    object->AddRef();
    cache.Append(ResourceRecord{id, type, object});
    return object;
}
}  // namespace

CSurface* LoadSurface(int id, const char16_t* type)
{
    if (void* cached = C().pictures.Find(id)) return static_cast<CSurface*>(cached);
    auto* surface = new CSurface;
    // A missing picture stays cached as an empty surface.
    surface->CreateSurface(id, type);
    C().pictures.Append(ResourceRecord{id, type, surface});
    return surface;
}

CBitmapFont* LoadFont(int id, const char16_t* type)
{
    if (void* cached = C().fonts.Find(id)) return static_cast<CBitmapFont*>(cached);
    auto* font = new CBitmapFont;
    font->CreateSurface(id, type);
    SetColorKeyFromPixel(font, 0, 4);
    // A picture that did not load is said already; one that did but holds no strip is said here.
    if (font->CreateFont() < 0 && !font->IsEmpty())
        platform::ReportResourceFailure(platform::ResourcePath(id, type), "it is not a font strip");
    // Characters beyond ASCII come from the strip's extension beside it, when there is one.
    font->NoteExtension(id);
    C().fonts.Append(ResourceRecord{id, type, font});
    return font;
}

CSoundEffect* LoadEffect(int id, const char16_t* type)
{
    return LoadCounted<CSoundEffect>(C().effects, id, type);
}

CMusicModule* LoadMusic(int id, const char16_t* type)
{
    return LoadCounted<CMusicModule>(C().music, id, type);
}

void ReleaseSurface(int id)
{
    PtrVector<ResourceRecord>& pictures = C().pictures;
    int index = 0;
    while (index < pictures.Count()) {
        if (pictures.At(index).id == id) {
            delete static_cast<CSurface*>(pictures.At(index).object);
            pictures.RemoveAt(index);
        } else {
            ++index;
        }
    }
}

void ReleaseAllResources()
{
    DeleteAll<CSurface>(C().pictures);
    DeleteAll<CBitmapFont>(C().fonts);
    ReleaseAll<CSoundEffect>(C().effects);
    ReleaseAll<CMusicModule>(C().music);
}

void SetColorKeyFromPixel(CSurface* surface, int x, int y)
{
    if (!surface) return;
    Colour colour = 0;
    // A pixel outside an empty picture gives no colour; the key is left as it was.
    if (surface->GetPixel(x, y, colour) < 0) return;
    surface->SetColorKey(colour);
}
