#pragma once

#include <QIcon>
#include <QString>

// The glyphs of the tool column, drawn at run time (light strokes for the dark Glossy buttons).
// UI thread only.
namespace ToolIcons {

// sTool: the tool button's objectName (btSelecao, btTexto, btTextoEspecial, btImagem, btImgSeq,
// btRectangle, btScroll); a null icon for any other name.
QIcon icon(const QString& sTool);

} // namespace ToolIcons
