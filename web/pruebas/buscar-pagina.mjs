// Goes to another page of the main window as a user does: Ctrl+K, the
// page's title, Enter; waits for its heading.
export async function irA(pagina, titulo) {
  await pagina.keyboard.press("Control+k");
  const buscador = pagina.getByRole("dialog", { name: "Buscar en la app" });
  await buscador.getByRole("searchbox", { name: "Buscar en la app" }).fill(titulo);
  await buscador.getByRole("option", { name: new RegExp(`^\\s*${titulo}`) }).first().waitFor();
  await pagina.keyboard.press("Enter");
  await buscador.waitFor({ state: "detached" });
  await pagina.getByRole("heading", { name: titulo, level: 1 }).waitFor();
}

// Undoes one entry of Restauración's list of changes by its description and
// waits for the page to show it undone.
export async function deshacerEnRestauracion(pagina, descripcion, textoDialogo) {
  const cambios = pagina.getByRole("list", { name: "Cambios hechos con la app" });
  const fila = cambios.getByRole("listitem").filter({ hasText: descripcion });
  await fila.getByRole("button", { name: "Deshacer" }).click();
  const dialogo = pagina.getByRole("dialog", { name: "Deshacer cambio" });
  await dialogo.getByText(textoDialogo).waitFor();
  await dialogo.getByRole("button", { name: "Deshacer" }).click();
  await pagina.getByText("Cambio deshecho.").waitFor();
  await fila.getByText("Deshecho").waitFor();
}
