#pragma once

#include "Effects/ShaderFXLoader/FXList.h"
#include "Framework/T_Singleton.h"

class EffectLibrary;

// Reads the effect descriptions of "fx:" (and the user's "FXFiles" folder) at start-up and
// registers one ShaderFXEffect per accepted description. UI thread.
class ShaderFXLoader : public T_Singleton<ShaderFXLoader>
{
public:
    int Initialize(EffectLibrary* library);
    void Release() { list_.release(); }
    FXList& GetList() { return list_; }

private:
    FXList list_;
};
