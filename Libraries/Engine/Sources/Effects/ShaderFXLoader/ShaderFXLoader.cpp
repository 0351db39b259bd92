/*
 * Fills the description list and registers an effect for each entry. A list that already has
 * entries ends the call at once, so nothing is registered twice; an empty one is read again.
 */
#include "Effects/ShaderFXLoader/ShaderFXLoader.h"

#include "Effects/EffectLibrary.h"
#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/ShaderFXEffect.h"
#include "Framework/Path.h"

int ShaderFXLoader::Initialize(EffectLibrary* library)
{
    if (list_.get_shader_fx_count() > 0)
        return 0;
    list_.initialize(Path(L"fx:", true));
    if (!library)
        return 0;
    for (int i = 0; i < list_.get_shader_fx_count(); ++i)
    {
        std::shared_ptr<FXCore> description = list_.get_shader_fx(i);
        library->Add(*new ShaderFXEffect(description), description->GetCategory().c_str());
    }
    return 0;
}
