// The pictures of a game on the profile page: the images of the game
// discovery (data URLs only), else the Steam store's files for a Steam id.
const IMAGENES_STEAM = "https://cdn.cloudflare.steamstatic.com";
export const imagenDeDatos = (v: unknown) => (typeof v === "string" && /^data:image\/(png|jpeg|webp|gif|x-icon|vnd\.microsoft\.icon);base64,/.test(v) ? v : null);

export interface Imagenes {
  portada: string | null;
  heroe: string | null;
  logo: string | null;
}

// Cover, hero and logo of a game: the discovered images, else the Steam
// store's files for a Steam id.
export function imagenesDe(id: string, juego: Record<string, unknown> | undefined): Imagenes {
  const app = /^steam:(\d{1,10})$/.exec(id)?.[1];
  const steam = (f: string) => (app ? `${IMAGENES_STEAM}/steam/apps/${app}/${f}` : null);
  const portada = imagenDeDatos(juego?.portada);
  const heroe = imagenDeDatos(juego?.heroe);
  return {
    portada: portada ?? heroe ?? steam("header.jpg"),
    heroe: heroe ?? steam("library_hero.jpg") ?? portada,
    logo: imagenDeDatos(juego?.logo) ?? steam("logo.png"),
  };
}

