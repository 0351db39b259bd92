#pragma once

#include "Framework/T_Installable.h"

class Action;
class TiXmlElement;

// Makes an action of the right kind from an "Action" element. One factory is installed (the
// program's event recorder installs its own). UI thread only.
class ActionFactory : public T_Installable<ActionFactory>
{
public:
    ~ActionFactory() override = default;
    // A new action owned by the caller, or null for an unknown or missing kind name.
    virtual Action* CreateActionFromXML(TiXmlElement& element) = 0;
};
